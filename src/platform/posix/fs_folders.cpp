// Linux file-system backend: the entries of folders. Moving a file without
// replacing anything, removing files, making and removing folders, removing
// a whole tree without following links, and listing a folder.
#include "platform/fs.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "base/text.h"
#include "platform/posix/fs_private.h"

namespace platform {

using detail::Fd;
using detail::Native;
using detail::OpenRegularForReading;
using detail::WriteAll;

namespace {

bool CopyToNew(const std::string& from, const std::string& to) {
  struct stat st;
  Fd in(OpenRegularForReading(from, st));
  if (in.fd < 0) return false;
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777));
  if (out.fd < 0) {
    detail::NoteWriteFailure(errno);
    return false;
  }
  char buf[1 << 16];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!WriteAll(out.fd, std::string_view(buf, static_cast<std::size_t>(n)))) {
      detail::NoteWriteFailure(errno);
      ok = false;
      break;
    }
  }
  int closed = ::close(out.fd);
  if (closed != 0) detail::NoteWriteFailure(errno);
  out.fd = -1;
  if (!ok || closed != 0) {
    ::unlink(to.c_str());  // the half copy is ours; the source stays
    return false;
  }
  return true;
}

bool IsDotName(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Empties the folder open as `dirFd` and closes it. Descends by descriptor
// with O_NOFOLLOW, so a link planted inside is unlinked, never entered.
void RemoveBelow(int dirFd) {
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return;
  }
  while (dirent* e = ::readdir(dir)) {
    if (IsDotName(e->d_name)) continue;
    if (::unlinkat(dirFd, e->d_name, 0) == 0) continue;
    int child = ::openat(dirFd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child >= 0) RemoveBelow(child);
    ::unlinkat(dirFd, e->d_name, AT_REMOVEDIR);
  }
  ::closedir(dir);  // closes dirFd
}

}  // namespace

MoveStatus MoveFileNoReplace(const std::u16string& from, const std::u16string& to) {
  std::string src = Native(from), dst = Native(to);
  struct stat st;
  if (::lstat(dst.c_str(), &st) == 0) return MoveStatus::TargetExists;
  if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0)
    return MoveStatus::Moved;
  int err = errno;
  if (err == EEXIST) return MoveStatus::TargetExists;
  if (err == EINVAL || err == ENOSYS) {
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing name.
    if (::link(src.c_str(), dst.c_str()) == 0) {
      ::unlink(src.c_str());
      return MoveStatus::Moved;
    }
    err = errno;
    if (err == EEXIST) return MoveStatus::TargetExists;
  }
  if (err == EXDEV || err == EPERM || err == EMLINK) {
    if (::lstat(dst.c_str(), &st) == 0) return MoveStatus::TargetExists;
    if (!CopyToNew(src, dst)) return ::lstat(dst.c_str(), &st) == 0 ? MoveStatus::TargetExists : MoveStatus::Failed;
    ::unlink(src.c_str());
    return MoveStatus::Moved;
  }
  detail::NoteWriteFailure(err);
  return MoveStatus::Failed;
}

bool RemoveFile(const std::u16string& path) { return ::unlink(Native(path).c_str()) == 0; }

bool CreateFolder(const std::u16string& path, bool privateToUser) {
  std::string p = Native(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return ::mkdir(p.c_str(), privateToUser ? 0700 : 0777) == 0;
}

bool RemoveEmptyFolder(const std::u16string& path) { return ::rmdir(Native(path).c_str()) == 0; }

bool RemoveFolderTree(const std::u16string& path) {
  std::string p = Native(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return false;
  int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) RemoveBelow(fd);
  return ::rmdir(p.c_str()) == 0 || errno == ENOENT;
}

std::vector<FolderEntry> ListFolder(const std::u16string& folder, std::u16string_view extension) {
  std::vector<FolderEntry> out;
  std::string dirPath = Native(folder);
  DIR* dir = ::opendir(dirPath.empty() ? "." : dirPath.c_str());
  if (!dir) return out;
  std::u16string wanted = ToLowerAscii(extension);
  while (struct dirent* e = ::readdir(dir)) {
    if (IsDotName(e->d_name)) continue;
    std::u16string name = Utf8ToUtf16(e->d_name);
    if (name.size() < wanted.size()) continue;
    if (ToLowerAscii(std::u16string_view(name).substr(name.size() - wanted.size())) != wanted) continue;
    std::string full = dirPath;
    if (!full.empty() && full.back() != '/') full.push_back('/');
    full += e->d_name;
    struct stat st;
    bool isFolder = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    out.push_back({std::move(name), isFolder});
  }
  ::closedir(dir);
  return out;
}

}  // namespace platform
