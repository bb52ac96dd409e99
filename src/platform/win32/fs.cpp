// Windows file-system backend over the kernel's wide-character calls.
#include "platform/fs.h"

#include <windows.h>
#include <aclapi.h>

#include <algorithm>

#include "base/text.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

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

bool WriteHandle(HANDLE raw, std::string_view data) {
  Handle file(raw);
  if (!file.valid()) return false;
  std::size_t done = 0;
  while (done < data.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file.h, data.data() + done, chunk, &written, nullptr) || written != chunk) return false;
    done += written;
  }
  return true;
}

// Opens `path` for reading only when it is a file on a disk: a pipe or a
// device (a name like CON or \\.\pipe\x) would make a read wait on whoever
// is at its other end. INVALID_HANDLE_VALUE otherwise.
HANDLE OpenDiskFileForReading(const std::u16string& path) {
  HANDLE h = CreateFileW(WidePtr(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

bool StampOf(HANDLE h, FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  stamp.volume = info.dwVolumeSerialNumber;
  stamp.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.written = (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                  info.ftLastWriteTime.dwLowDateTime;
  return true;
}

}  // namespace

ReadStatus ReadWholeFile(const std::u16string& path, std::string& data, FileStamp* stamp) {
  // Whatever `data` held is overwritten, not cleared first: only bytes past
  // its old size are filled before the read (a reused buffer costs no fill).
  std::string held = std::move(data);
  data.clear();
  Handle file(OpenDiskFileForReading(path));
  if (!file.valid()) return ReadStatus::OpenFailed;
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
  DWORD read = 0;
  if (!ReadFile(file.h, data.data(), size, &read, nullptr) || read != size) {
    data.clear();
    return ReadStatus::ReadFailed;
  }
  if (stamp && !StampOf(file.h, *stamp)) *stamp = FileStamp();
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

bool WriteWholeFile(const std::u16string& path, std::string_view data) {
  return WriteHandle(CreateFileW(WidePtr(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), data);
}

PiecewiseFile::~PiecewiseFile() { Discard(); }

bool PiecewiseFile::Create(const std::u16string& path) { return Open(path, false); }
bool PiecewiseFile::CreateNew(const std::u16string& path) { return Open(path, true); }

bool PiecewiseFile::Open(const std::u16string& path, bool mustBeNew) {
  Discard();
  HANDLE h = CreateFileW(WidePtr(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         mustBeNew ? CREATE_NEW : CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<std::intptr_t>(h);
  size_ = 0;
  path_ = path;
  ok_ = true;
  return true;
}

bool PiecewiseFile::CopyInto(PiecewiseFile& out) {
  if (!ok_ || !out.ok_) return false;
  return out.CopyRange(handle_, 0, size_) == CopyStatus::Copied;
}

PiecewiseFile::CopyStatus PiecewiseFile::CopyFromFile(const std::u16string& path, const FileStamp& stamp,
                                                      std::uint64_t offset, std::uint64_t length) {
  if (!ok_) return CopyStatus::WriteFailed;
  if (source_ == -1 || sourcePath_ != path) {
    CloseSource();
    HANDLE h = OpenDiskFileForReading(path);
    FileStamp now;
    if (h != INVALID_HANDLE_VALUE) {
      source_ = reinterpret_cast<std::intptr_t>(h);
      sourcePath_ = path;
    }
    if (h == INVALID_HANDLE_VALUE || !StampOf(h, now) || now != stamp) {
      CloseSource();
      ok_ = false;
      return CopyStatus::SourceUnreadable;
    }
  }
  return CopyRange(source_, offset, length);
}

PiecewiseFile::CopyStatus PiecewiseFile::CopyRange(std::intptr_t from, std::uint64_t offset, std::uint64_t length) {
  if (!ok_) return CopyStatus::WriteFailed;
  HANDLE h = reinterpret_cast<HANDLE>(from);
  std::string buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, 4u << 20)), '\0');
  std::uint64_t at = offset;
  const std::uint64_t end = offset + length;
  while (at < end) {
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(end - at, buffer.size()));
    DWORD got = 0;
    if (!ReadFile(h, buffer.data(), want, &got, &where) || got == 0) {
      ok_ = false;
      return CopyStatus::SourceUnreadable;
    }
    at += got;
    if (!Write(std::string_view(buffer.data(), got))) return CopyStatus::WriteFailed;
  }
  return CopyStatus::Copied;
}

void PiecewiseFile::CloseSource() {
  if (source_ != -1) CloseHandle(reinterpret_cast<HANDLE>(source_));
  source_ = -1;
  sourcePath_.clear();
}

bool PiecewiseFile::Write(std::string_view bytes) {
  if (!ok_) return false;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  std::size_t done = 0;
  while (ok_ && done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    ok_ = WriteFile(h, bytes.data() + done, chunk, &written, nullptr) && written == chunk;
    done += written;
    size_ += written;
  }
  return ok_;
}

bool PiecewiseFile::Write(const std::vector<std::string_view>& pieces) {
  for (std::string_view piece : pieces) {
    if (!Write(piece)) return false;
  }
  return ok_;
}

bool PiecewiseFile::Commit() {
  CloseSource();
  if (handle_ == -1) return false;
  const bool closed = CloseHandle(reinterpret_cast<HANDLE>(handle_)) != 0;
  handle_ = -1;
  if (ok_ && closed) {
    path_.clear();
    return true;
  }
  DeleteFileW(WidePtr(path_));
  path_.clear();
  return false;
}

void PiecewiseFile::Discard() {
  if (handle_ == -1) return;
  ok_ = false;
  Commit();
}

bool WriteNewFile(const std::u16string& path, std::string_view data) {
  return WriteHandle(CreateFileW(WidePtr(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), data);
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

namespace {

// A move within a volume keeps the file's access list; a file made in the
// batch's private folder would stay readable by its user alone (and after an
// elevated run not even by the user's normal viewer). An empty list that is
// not protected leaves exactly what the new folder hands down, as if the file
// had been created there.
void InheritFromNewFolder(const std::u16string& path) {
  ACL empty;
  if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION)) return;
  std::u16string name = path;
  SetNamedSecurityInfoW(WidePtr(name), SE_FILE_OBJECT,
                        DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        &empty, nullptr);
}

}  // namespace

MoveStatus MoveFileNoReplace(const std::u16string& from, const std::u16string& to) {
  if (MoveFileExW(WidePtr(from), WidePtr(to), MOVEFILE_COPY_ALLOWED)) {
    InheritFromNewFolder(to);
    return MoveStatus::Moved;
  }
  DWORD err = GetLastError();
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return MoveStatus::TargetExists;
  return MoveStatus::Failed;
}

bool RemoveFile(const std::u16string& path) { return DeleteFileW(WidePtr(path)) != 0; }

namespace {

// A protected DACL with one entry: the current user, full access. Not
// inheritable, so files made inside get the token's default DACL, as files
// in the user's own temporary folder do, and keep it when moved out.
bool CreatePrivateFolder(const std::u16string& path) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  Handle tokenOwner(token);
  alignas(TOKEN_USER) unsigned char userBuffer[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
  DWORD needed = 0;
  if (!GetTokenInformation(token, TokenUser, userBuffer, sizeof userBuffer, &needed)) return false;
  PSID user = reinterpret_cast<TOKEN_USER*>(userBuffer)->User.Sid;
  alignas(ACL) unsigned char aclBuffer[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE];
  PACL acl = reinterpret_cast<PACL>(aclBuffer);
  SECURITY_DESCRIPTOR sd;
  if (!InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, user) ||
      !InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&sd, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return false;
  SECURITY_ATTRIBUTES sa = {sizeof sa, &sd, FALSE};
  return CreateDirectoryW(WidePtr(path), &sa) != 0;
}

}  // namespace

bool CreateFolder(const std::u16string& path, bool privateToUser) {
  if (privateToUser) return CreatePrivateFolder(path);
  return CreateDirectoryW(WidePtr(path), nullptr) != 0;
}

bool RemoveEmptyFolder(const std::u16string& path) { return RemoveDirectoryW(WidePtr(path)) != 0; }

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

bool RemoveFolderTree(const std::u16string& path) {
  std::u16string folder = path;
  while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  if (folder.empty()) return false;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW(WidePtr(folder + u"\\*"), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::u16string name = FromWide(fd.cFileName);
      if (name == u"." || name == u"..") continue;
      const std::u16string child = folder + u"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        SetFileAttributesW(WidePtr(child), fd.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
      }
      // A junction or symbolic link to a folder goes as a folder entry,
      // without its target's contents.
      if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveFolderTree(child);
      } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(WidePtr(child));
      } else {
        DeleteFileW(WidePtr(child));
      }
    } while (FindNextFileW(find, &fd));
    FindClose(find);
  }
  return RemoveDirectoryW(WidePtr(folder)) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND ||
         GetLastError() == ERROR_PATH_NOT_FOUND;
}

std::u16string TempPath() {
  wchar_t buf[MAX_PATH + 1] = {};
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH) return u".\\";
  return FromWide(buf, n);
}

std::uint32_t ProcessId() { return GetCurrentProcessId(); }

std::uint64_t TickCount64() { return GetTickCount64(); }

namespace {

// True when `name` ends in `extension`, ASCII letters compared without case.
bool HasExtension(std::u16string_view name, std::u16string_view extension) {
  if (name.size() < extension.size()) return false;
  std::u16string_view tail = name.substr(name.size() - extension.size());
  auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  return std::equal(tail.begin(), tail.end(), extension.begin(), [&](char16_t a, char16_t b) {
    return fold(a) == fold(b);
  });
}

}  // namespace

std::vector<FolderEntry> ListFolder(const std::u16string& folder, std::u16string_view extension) {
  std::vector<FolderEntry> out;
  std::u16string pattern = folder;
  if (!pattern.empty() && pattern.back() != u'\\' && pattern.back() != u'/') pattern.push_back(u'\\');
  pattern += u"*";
  pattern += extension;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW(WidePtr(pattern), &fd);
  if (find == INVALID_HANDLE_VALUE) return out;
  do {
    std::u16string name = FromWide(fd.cFileName);
    if (name == u"." || name == u"..") continue;
    // The search also matches 8.3 short names: "*.jpg" finds
    // photo.jpg_original through PHOTO~1.JPG. Only the long name counts.
    if (!HasExtension(name, extension)) continue;
    out.push_back({std::move(name), (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  return out;
}

std::uint32_t GetEnvironment(const char* name, char* buffer, std::uint32_t size) {
  return GetEnvironmentVariableA(name, buffer, size);
}

}  // namespace platform
