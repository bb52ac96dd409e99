// Windows file-system backend: the entries of folders. Moving a file without
// replacing anything, removing files, making (also private) and removing
// folders, removing a whole tree without following links, and listing a
// folder.
#include "platform/fs.h"

#include <windows.h>
#include <aclapi.h>

#include <algorithm>

#include "platform/interrupt.h"
#include "platform/win32/fs_private.h"
#include "platform/win32/wide.h"

namespace platform {

using detail::Handle;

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
  // Without MOVEFILE_COPY_ALLOWED: a copy straight into `to` would leave part
  // of a file there when the process ends during it.
  if (MoveFileExW(WidePtr(from), WidePtr(to), 0)) {
    InheritFromNewFolder(to);
    return MoveStatus::Moved;
  }
  DWORD err = GetLastError();
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return MoveStatus::TargetExists;
  if (err == ERROR_NOT_SAME_DEVICE) return CopyFileIntoPlace(from, to);
  detail::NoteWriteFailure();
  return MoveStatus::Failed;
}

MoveStatus CopyFileIntoPlace(const std::u16string& from, const std::u16string& to) {
  if (GetFileAttributesW(WidePtr(to)) != INVALID_FILE_ATTRIBUTES) return MoveStatus::TargetExists;
  std::u16string partial;
  bool made = false;
  for (int attempt = 0; attempt < kPartialNameTries && !made; ++attempt) {
    partial = PartialFileName(to, attempt);
    // Made and registered as one step, so an interruption removes it.
    InterruptGuard guard;
    Handle file(CreateFileW(WidePtr(partial), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    made = file.valid();
    if (made) {
      RegisterCleanupFile(partial);
    } else if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      detail::NoteWriteFailure();
      return MoveStatus::Failed;
    }
  }
  if (!made) return MoveStatus::Failed;
  const bool copied = CopyFileW(WidePtr(from), WidePtr(partial), FALSE) != 0;
  if (!copied) detail::NoteWriteFailure();
  MoveStatus status = MoveStatus::Failed;
  {
    // Placed and forgotten as one step: the cleanup never removes a file
    // that already stands at the target, nor leaves one half done.
    InterruptGuard guard;
    if (copied) {
      if (MoveFileExW(WidePtr(partial), WidePtr(to), 0)) {
        status = MoveStatus::Moved;
      } else if (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS) {
        status = MoveStatus::TargetExists;
      }
    }
    if (status != MoveStatus::Moved) DeleteFileW(WidePtr(partial));
    UnregisterCleanupFile(partial);
  }
  if (status != MoveStatus::Moved) return status;
  InheritFromNewFolder(to);
  DeleteFileW(WidePtr(from));
  return status;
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

}  // namespace platform
