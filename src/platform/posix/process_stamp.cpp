// Linux process stamps: a process id with the process's start time (field 22
// of /proc/<pid>/stat, clock ticks since boot) and the boot's id, so that a
// later process given the same id, or one after a restart, is told apart.
// The marker is looked at by descriptor, never through a link.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string>

#include "base/text.h"
#include "platform/stale_folders.h"

namespace platform {
namespace {

constexpr std::size_t kMaxMarkerBytes = 256;
// More than the system lets a command line hold.
constexpr std::size_t kMaxCommandLineBytes = std::size_t{4} << 20;

struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Up to `limit` bytes of an open file; /proc files report no size, so this
// reads until the end. False on a read error or more than `limit` bytes.
bool ReadAll(int fd, std::size_t limit, std::string& out) {
  out.clear();
  char buf[512];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > limit) return false;
  }
}

enum class Read { Ok, Missing, Failed };

Read ReadProcFile(const std::string& path, std::string& out, std::size_t limit = 4096) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.fd < 0) return errno == ENOENT || errno == ESRCH ? Read::Missing : Read::Failed;
  return ReadAll(fd.fd, limit, out) ? Read::Ok : Read::Failed;
}

bool BootId(std::string& boot) {
  if (ReadProcFile("/proc/sys/kernel/random/boot_id", boot) != Read::Ok) return false;
  while (!boot.empty() && (boot.back() == '\n' || boot.back() == ' ')) boot.pop_back();
  return !boot.empty();
}

// Field 22 (start time) and field 3 (state) of a /proc/<pid>/stat line. The
// command name (field 2) is in parentheses and may hold spaces and ')', so
// the fields are counted from the last ')'.
bool ParseStat(const std::string& stat, std::uint64_t& start, char& state) {
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  state = stat[close + 2];
  std::size_t at = close + 2;
  for (int field = 3; field < 22; ++field) {
    at = stat.find(' ', at);
    if (at == std::string::npos) return false;
    ++at;
  }
  const std::size_t end = stat.find(' ', at);
  const char* first = stat.data() + at;
  const char* last = stat.data() + (end == std::string::npos ? stat.size() : end);
  auto [ptr, error] = std::from_chars(first, last, start);
  return error == std::errc() && ptr == last;
}

}  // namespace

bool StampOfThisProcess(ProcessStamp& stamp) {
  std::string stat;
  ProcessStamp own;
  char state = 0;
  own.pid = static_cast<std::uint32_t>(::getpid());
  if (ReadProcFile("/proc/self/stat", stat) != Read::Ok || !ParseStat(stat, own.start, state)) return false;
  if (!BootId(own.boot)) return false;
  stamp = std::move(own);
  return true;
}

StampedProcess StateOfStampedProcess(const ProcessStamp& stamp) {
  std::string boot;
  if (!BootId(boot)) return StampedProcess::Unknown;
  if (boot != stamp.boot) return StampedProcess::Gone;  // made before the system last started
  std::string stat;
  switch (ReadProcFile("/proc/" + std::to_string(stamp.pid) + "/stat", stat)) {
    case Read::Missing:
      return StampedProcess::Gone;
    case Read::Failed:
      return StampedProcess::Unknown;
    case Read::Ok:
      break;
  }
  std::uint64_t start = 0;
  char state = 0;
  if (!ParseStat(stat, start, state)) return StampedProcess::Unknown;
  if (start != stamp.start) return StampedProcess::Gone;  // the id went to a later process
  // A zombie has ended; only its parent has not collected it yet.
  return state == 'Z' || state == 'X' ? StampedProcess::Gone : StampedProcess::Running;
}

bool FolderNamedByARunningProcess(const std::u16string& folder) {
  std::string name = Utf16ToUtf8(folder);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  // The last part, with a slash before it.
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) name.insert(name.begin(), '/');
  else name.erase(0, slash);
  DIR* proc = ::opendir("/proc");
  if (!proc) return true;
  bool named = false;
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    const std::string dir = std::string("/proc/") + entry->d_name;
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
    std::string line;
    // A zombie's command line reads empty: it writes nothing any more.
    if (ReadProcFile(dir + "/cmdline", line, kMaxCommandLineBytes) != Read::Ok) continue;
    // The name ends at the command line's end, a NUL, a separator or a quote.
    for (std::size_t at = line.find(name); at != std::string::npos && !named; at = line.find(name, at + 1)) {
      const std::size_t end = at + name.size();
      named = end == line.size() || line[end] == '\0' || line[end] == '/' || line[end] == '"' || line[end] == '\'';
    }
    if (named) break;
  }
  ::closedir(proc);
  return named;
}

bool ReadInUseMarker(const std::u16string& folder, std::string& text) {
  std::string path = Utf16ToUtf8(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.fd < 0) return false;
  struct stat st;
  if (::fstat(dir.fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  Fd marker(::openat(dir.fd, Utf16ToUtf8(kInUseMarkerName).c_str(),
                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (marker.fd < 0) return false;
  if (::fstat(marker.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) return false;
  return ReadAll(marker.fd, kMaxMarkerBytes, text);
}

}  // namespace platform
