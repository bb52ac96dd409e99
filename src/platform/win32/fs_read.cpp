// Windows file-system backend over the kernel's wide-character calls:
// whole-file reads, the read-only mapping (fixed local drives only), and
// what a path's attributes tell (size, stamp, kind).
#include "platform/fs.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/fs_private.h"
#include "platform/win32/wide.h"

namespace platform {

using detail::Handle;
using detail::OpenDiskFileForReading;
using detail::StampOf;

namespace {

// Why a disk file could not be opened for reading.
ReadStatus OpenFailure() {
  const DWORD err = GetLastError();
  return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION ? ReadStatus::InUse : ReadStatus::OpenFailed;
}

}  // namespace

ReadStatus ReadWholeFile(const std::u16string& path, std::string& data, FileStamp* stamp, bool (*stop)()) {
  // Whatever `data` held is overwritten, not cleared first: only bytes past
  // its old size are filled before the read (a reused buffer costs no fill).
  std::string held = std::move(data);
  data.clear();
  Handle file(OpenDiskFileForReading(path));
  if (!file.valid()) return OpenFailure();
  DWORD high = 0;
  DWORD size = GetFileSize(file.h, &high);
  if ((size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0 || size == 0 ||
      size == INVALID_FILE_SIZE)
    return ReadStatus::BadSize;
  // A buffer too small is let go before the new one is made, not grown:
  // growing would copy its old bytes and hold both blocks for a moment.
  if (held.capacity() >= size) data = std::move(held);
  held = std::string();
  data.reserve(size);
  data.resize(size);
  DWORD done = 0;
  while (done < size) {
    if (stop && stop()) break;
    const DWORD block = stop ? std::min<DWORD>(size - done, static_cast<DWORD>(kStoppableReadBlock)) : size - done;
    DWORD read = 0;
    if (!ReadFile(file.h, data.data() + done, block, &read, nullptr) || read == 0) break;
    done += read;
  }
  if (done != size) {
    data.clear();
    return ReadStatus::ReadFailed;
  }
  if (stamp && !StampOf(file.h, *stamp)) *stamp = FileStamp();
  return ReadStatus::Ok;
}

ReadStatus ReadFilePart(const std::u16string& path, std::size_t maxBytes, FilePart part, std::string& data) {
  data.clear();
  Handle file(OpenDiskFileForReading(path));
  if (!file.valid()) return OpenFailure();
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.h, &size)) return ReadStatus::BadSize;
  const auto fileSize = static_cast<unsigned long long>(size.QuadPart);
  const auto wanted = static_cast<DWORD>(std::min<unsigned long long>({maxBytes, fileSize, 0x7FFFFFFFull}));
  LARGE_INTEGER from{};
  from.QuadPart = static_cast<LONGLONG>(fileSize - wanted);
  if (part == FilePart::Tail && !SetFilePointerEx(file.h, from, nullptr, FILE_BEGIN)) return ReadStatus::ReadFailed;
  data.resize(wanted);
  DWORD read = 0;
  if (wanted > 0 && !ReadFile(file.h, data.data(), wanted, &read, nullptr)) {
    data.clear();
    return ReadStatus::ReadFailed;
  }
  data.resize(read);
  return ReadStatus::Ok;
}

namespace {

// A path on a fixed local drive ("C:\…", also behind "\\?\"): a mapped
// page of a network or removable drive that can no longer be read would end
// the process, where a read only fails.
bool OnFixedDrive(const std::u16string& path) {
  std::u16string rest = path;
  if (rest.rfind(u"\\\\?\\", 0) == 0) rest.erase(0, 4);
  if (rest.size() < 3 || rest[1] != u':' || (rest[2] != u'\\' && rest[2] != u'/')) return false;
  const std::u16string root = rest.substr(0, 2) + u"\\";
  return GetDriveTypeW(WidePtr(root)) == DRIVE_FIXED;
}

}  // namespace

FileMapping::~FileMapping() {
  UnmapViewOfFile(data_);
  CloseHandle(reinterpret_cast<HANDLE>(token_));
}

bool FileMapping::damaged() const { return false; }

std::shared_ptr<const FileMapping> MapWholeFile(const std::u16string& path) {
  if (!OnFixedDrive(path)) return nullptr;
  // Kept open, sharing reading only, while mapped: nobody writes the file.
  Handle file(OpenDiskFileForReading(path));
  if (!file.valid()) return nullptr;
  FileStamp stamp;
  if (!StampOf(file.h, stamp) || stamp.size == 0 || stamp.size >= 0xFFFFFFFFull) return nullptr;
  HANDLE section = CreateFileMappingW(file.h, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (section == nullptr) return nullptr;
  const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0);
  CloseHandle(section);  // the view holds it
  if (view == nullptr) return nullptr;
  const HANDLE kept = file.h;
  file.h = INVALID_HANDLE_VALUE;
  return std::make_shared<const FileMapping>(static_cast<const char*>(view), static_cast<std::size_t>(stamp.size),
                                             stamp, reinterpret_cast<std::intptr_t>(kept));
}

std::uint64_t FileSize(const std::u16string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePtr(path), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool StampOfFile(const std::u16string& path, FileStamp& stamp) {
  // Opened for its attributes only: no reader or writer is kept out.
  Handle file(CreateFileW(WidePtr(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr));
  return file.valid() && GetFileType(file.h) == FILE_TYPE_DISK &&
         (GetFileAttributesW(WidePtr(path)) & FILE_ATTRIBUTE_DIRECTORY) == 0 && StampOf(file.h, stamp);
}

bool QueryAttributes(const std::u16string& path, FileAttributes* attributes) {
  DWORD a = GetFileAttributesW(WidePtr(path));
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes) attributes->isFolder = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

bool IsFolder(const std::u16string& path) {
  FileAttributes a;
  return QueryAttributes(path, &a) && a.isFolder;
}

}  // namespace platform
