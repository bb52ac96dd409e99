// Linux file-system backend: what the process's surroundings tell: its
// current and temporary folders, its id, the clock and its environment
// variables.
#include "platform/fs.h"

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "base/text.h"

namespace platform {

// Joins by text alone: "." and ".." parts stay, nothing checks that the path exists, and a failed
// getcwd returns the relative path unchanged.
std::u16string AbsolutePath(const std::u16string& path) {
  if (path.empty() || path[0] == u'/') return path;
  char* cwd = ::getcwd(nullptr, 0);  // any length
  if (!cwd) return path;
  std::string folder = cwd;
  ::free(cwd);
  if (folder.back() != '/') folder.push_back('/');
  return Utf8ToUtf16(folder) + path;
}

std::u16string TempPath() {
  const char* dir = ::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, which also keeps back() below off an empty string.
  std::string p = (dir && *dir) ? dir : "/tmp";
  if (p.back() != '/') p.push_back('/');
  return Utf8ToUtf16(p);
}

std::uint32_t ProcessId() { return static_cast<std::uint32_t>(::getpid()); }

std::uint64_t TickCount64() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // Whole milliseconds, the rest cut off: 2 s and 345678901 ns give 2345.
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

// A result below `size` is the length copied, without the terminator; a larger one is the room
// needed, with `buffer` untouched. For "abc", size 4 returns 3 and size 3 returns 4. Unset and
// empty both give 0.
std::uint32_t GetEnvironment(const char* name, char* buffer, std::uint32_t size) {
  const char* value = ::getenv(name);
  if (!value || !*value) return 0;
  std::size_t len = std::strlen(value);
  if (len + 1 > size) return static_cast<std::uint32_t>(len + 1);
  std::memcpy(buffer, value, len + 1);
  return static_cast<std::uint32_t>(len);
}

}  // namespace platform
