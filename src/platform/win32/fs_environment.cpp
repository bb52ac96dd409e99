// Windows file-system backend: what the process's surroundings tell: its
// current and temporary folders, its id, the clock and its environment
// variables.
#include "platform/fs.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace platform {

std::u16string AbsolutePath(const std::u16string& path) {
  if (path.empty()) return path;
  // The first call gives the size with the terminator; the folder may change
  // in between (another thread), so the second result is checked again.
  std::u16string full(GetFullPathNameW(WidePtr(path), 0, nullptr, nullptr), u'\0');
  if (full.empty()) return path;
  DWORD n = GetFullPathNameW(WidePtr(path), static_cast<DWORD>(full.size()), WidePtr(full), nullptr);
  if (n == 0 || n >= full.size()) return path;
  full.resize(n);
  return full;
}

std::u16string TempPath() {
  wchar_t buf[MAX_PATH + 1] = {};
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH) return u".\\";
  return FromWide(buf, n);
}

std::uint32_t ProcessId() { return GetCurrentProcessId(); }

std::uint64_t TickCount64() { return GetTickCount64(); }

std::uint32_t GetEnvironment(const char* name, char* buffer, std::uint32_t size) {
  return GetEnvironmentVariableA(name, buffer, size);
}

}  // namespace platform
