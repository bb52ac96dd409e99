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
