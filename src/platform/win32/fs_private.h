// What the files of the Windows file-system backend share: a handle closed
// on every way out, the opening of a disk file for reading and its stamp.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/fs.h"
#include "platform/win32/wide.h"

namespace platform::detail {

struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h != INVALID_HANDLE_VALUE; }
};

// Opens `path` for reading only when it is a file on a disk: a pipe or a
// device (a name like CON or \\.\pipe\x) would make a read wait on whoever
// is at its other end. INVALID_HANDLE_VALUE otherwise.
inline HANDLE OpenDiskFileForReading(const std::u16string& path) {
  HANDLE h = CreateFileW(WidePtr(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

// Keeps the cause of the write that just failed, from GetLastError, for
// LastWriteFailure. Call it before anything else touches the last error.
void NoteWriteFailure();

inline bool StampOf(HANDLE h, FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  stamp.volume = info.dwVolumeSerialNumber;
  stamp.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.written = (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                  info.ftLastWriteTime.dwLowDateTime;
  return true;
}

}  // namespace platform::detail
