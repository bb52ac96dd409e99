// A file held open the way an editor holds its document on Windows: with no
// sharing, so that every other open of it fails with a sharing violation.
// Linux has no such lock; there the holder does nothing.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

class HeldFile {
 public:
  explicit HeldFile(const std::u16string& path) {
#ifdef _WIN32
    handle_ = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                          nullptr);
#else
    (void)path;
#endif
  }
  ~HeldFile() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
#endif
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

#ifdef _WIN32
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#endif
};

#ifdef _WIN32
// Cuts `path` to `size` bytes through a handle that shares everything, the
// way a program that minds nobody else would: false when Windows refuses the
// open or the cut.
inline bool CutFile(const std::u16string& path, long long size) {
  HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER at;
  at.QuadPart = size;
  const bool cut = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
  CloseHandle(h);
  return cut;
}
#endif
