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
#include "platform/interrupt.h"
#include "platform/posix/fs_private.h"

namespace platform {

using detail::Fd;
using detail::Native;
using detail::OpenRegularForReading;
using detail::WriteAll;

namespace {

bool CopyAll(int in, int out) {
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out, std::string_view(buf, static_cast<std::size_t>(n)))) {
      detail::NoteWriteFailure(errno);
      return false;
    }
  }
}

// Puts the finished file `partial` at `to` without replacing anything. A
// hard link fails on an existing name; a file system without links may
// still rename without replacing; on one that can do neither a check just
// before a plain rename is all there is.
MoveStatus LinkIntoPlace(const std::string& partial, const std::string& to) {
  if (::link(partial.c_str(), to.c_str()) == 0) return MoveStatus::Moved;
  if (errno == EEXIST) return MoveStatus::TargetExists;
  if (::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return MoveStatus::Moved;
  if (errno == EEXIST) return MoveStatus::TargetExists;
  if (errno != EINVAL && errno != ENOSYS) {
    detail::NoteWriteFailure(errno);
    return MoveStatus::Failed;
  }
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return MoveStatus::TargetExists;
  if (::rename(partial.c_str(), to.c_str()) == 0) return MoveStatus::Moved;
  detail::NoteWriteFailure(errno);
  return MoveStatus::Failed;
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
  if (err == EXDEV || err == EPERM || err == EMLINK) return CopyFileIntoPlace(from, to);
  detail::NoteWriteFailure(err);
  return MoveStatus::Failed;
}

MoveStatus CopyFileIntoPlace(const std::u16string& from, const std::u16string& to) {
  const std::string src = Native(from), dst = Native(to);
  struct stat st;
  if (::lstat(dst.c_str(), &st) == 0) return MoveStatus::TargetExists;
  Fd in(OpenRegularForReading(src, st));
  if (in.fd < 0) return MoveStatus::Failed;
  std::string partial;
  Fd out(-1);
  for (int attempt = 0; attempt < kPartialNameTries && out.fd < 0; ++attempt) {
    partial = Native(PartialFileName(to, attempt));
    // Made and registered as one step, so an interruption removes it.
    InterruptGuard guard;
    out.fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out.fd >= 0) {
      RegisterCleanupFile(Utf8ToUtf16(partial));
    } else if (errno != EEXIST) {
      detail::NoteWriteFailure(errno);
      return MoveStatus::Failed;
    }
  }
  if (out.fd < 0) return MoveStatus::Failed;
  const bool copied = CopyAll(in.fd, out.fd);
  const bool closed = ::close(out.fd) == 0;
  if (!closed) detail::NoteWriteFailure(errno);
  out.fd = -1;
  MoveStatus status = MoveStatus::Failed;
  {
    // Placed and forgotten as one step: the cleanup never removes a file
    // that already stands at the target, nor leaves one half done.
    InterruptGuard guard;
    if (copied && closed) status = LinkIntoPlace(partial, dst);
    ::unlink(partial.c_str());
    UnregisterCleanupFile(Utf8ToUtf16(partial));
  }
  if (status == MoveStatus::Moved) ::unlink(src.c_str());
  return status;
}

bool RemoveFile(const std::u16string& path) { return ::unlink(Native(path).c_str()) == 0; }

bool CreateFolder(const std::u16string& path, bool privateToUser) {
  InterruptGuard creating;  // an interruption's cleanup holds every creation off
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
