// Windows process stamps: a process id with the process's creation time
// (100 ns units since 1601, which also tells a restart apart), and the marker
// read without following a junction or link.
#include <windows.h>

#include <string>

#include "platform/stale_folders.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

constexpr DWORD kMaxMarkerBytes = 256;

struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h && h != INVALID_HANDLE_VALUE; }
};

bool CreationTime(HANDLE process, std::uint64_t& start) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return false;
  start = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  return true;
}

}  // namespace

bool StampOfThisProcess(ProcessStamp& stamp) {
  ProcessStamp own;
  own.pid = GetCurrentProcessId();
  if (!CreationTime(GetCurrentProcess(), own.start)) return false;
  stamp = std::move(own);
  return true;
}

StampedProcess StateOfStampedProcess(const ProcessStamp& stamp) {
  if (!stamp.boot.empty()) return StampedProcess::Unknown;  // not a stamp of this system
  Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, stamp.pid));
  if (!process.valid()) {
    // No process has the id; anything else (no access) cannot be told.
    return GetLastError() == ERROR_INVALID_PARAMETER ? StampedProcess::Gone : StampedProcess::Unknown;
  }
  std::uint64_t start = 0;
  if (!CreationTime(process.h, start)) return StampedProcess::Unknown;
  if (start != stamp.start) return StampedProcess::Gone;  // the id went to a later process
  DWORD code = 0;
  if (!GetExitCodeProcess(process.h, &code)) return StampedProcess::Unknown;
  // Ended, held open only by someone's handle (STILL_ACTIVE may also be a
  // real exit code, which then errs on the side of keeping).
  return code == STILL_ACTIVE ? StampedProcess::Running : StampedProcess::Gone;
}

bool FolderNamedByARunningProcess(const std::u16string&) { return false; }

bool ReadInUseMarker(const std::u16string& folder, std::string& text) {
  std::u16string path = folder;
  while (path.size() > 1 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  const DWORD attributes = GetFileAttributesW(WidePtr(path));
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return false;
  }
  const std::u16string marker = path + u"\\" + kInUseMarkerName;
  Handle file(CreateFileW(WidePtr(marker), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid() || GetFileType(file.h) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.h, &info) || info.nFileSizeHigh != 0 ||
      info.nFileSizeLow > kMaxMarkerBytes ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    return false;
  }
  text.assign(info.nFileSizeLow, '\0');
  DWORD read = 0;
  if (info.nFileSizeLow != 0 && (!ReadFile(file.h, text.data(), info.nFileSizeLow, &read, nullptr) ||
                                 read != info.nFileSizeLow)) {
    return false;
  }
  return true;
}

}  // namespace platform
