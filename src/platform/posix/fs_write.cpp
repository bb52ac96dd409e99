// Linux file-system backend: whole files written at once, and the file
// written piece by piece with its range copies from other files (in the
// kernel where it can).
#include "platform/fs.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>

#include "platform/interrupt.h"
#include "platform/posix/fs_private.h"

namespace platform {

using detail::Fd;
using detail::Native;
using detail::NoteWriteFailure;
using detail::OpenRegularForReading;
using detail::StampOf;
using detail::WriteAll;

namespace {

thread_local WriteFailure lastWriteFailure = WriteFailure::Other;

// False, with the cause kept.
bool Failed() {
  NoteWriteFailure(errno);
  return false;
}

bool WriteOpened(int raw, std::string_view data, bool truncate) {
  Fd fd(raw);
  if (fd.fd < 0) return Failed();
  // Exclusive while writing: a writer or reader holding the lock keeps us out,
  // and the file is emptied only once the lock is ours.
  if (::flock(fd.fd, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EOPNOTSUPP) return Failed();
  if (truncate && ::ftruncate(fd.fd, 0) != 0) return Failed();
  if (!WriteAll(fd.fd, data)) return Failed();
  const int closed = ::close(fd.fd);
  fd.fd = -1;
  return closed == 0 || Failed();
}

// Opens with O_CREAT while an interruption's cleanup is held off: once the
// cleanup runs, no file appears in a folder it removes (a write into a file
// already open goes to a name it has unlinked).
int OpenCreating(const std::string& native, int flags) {
  int fd = -1;
  int error = 0;
  {
    InterruptGuard creating;
    fd = ::open(native.c_str(), flags | O_CREAT | O_CLOEXEC, 0666);
    error = errno;
  }
  errno = error;  // the open's, for the caller, whatever the unlock did
  return fd;
}

}  // namespace

void detail::NoteWriteFailure(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS: lastWriteFailure = WriteFailure::NoAccess; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: lastWriteFailure = WriteFailure::DiskFull; break;
    case EWOULDBLOCK:  // another writer holds the lock
    case ETXTBSY: lastWriteFailure = WriteFailure::InUse; break;
    default: lastWriteFailure = WriteFailure::Other; break;
  }
}

WriteFailure LastWriteFailure() { return lastWriteFailure; }
void ClearWriteFailure() { lastWriteFailure = WriteFailure::Other; }

bool WriteWholeFile(const std::u16string& path, std::string_view data) {
  // Created afresh when it can be: emptying a file that was just made would
  // only make the file system start writing it back at close.
  const std::string native = Native(path);
  int fd = OpenCreating(native, O_WRONLY | O_EXCL);
  if (fd >= 0) return WriteOpened(fd, data, false);
  if (errno != EEXIST) return Failed();
  return WriteOpened(OpenCreating(native, O_WRONLY), data, true);
}

PiecewiseFile::~PiecewiseFile() { Discard(); }

bool PiecewiseFile::Create(const std::u16string& path) { return Open(path, false); }
bool PiecewiseFile::CreateNew(const std::u16string& path) { return Open(path, true); }

bool PiecewiseFile::Open(const std::u16string& path, bool mustBeNew) {
  Discard();
  const std::string native = Native(path);
  int fd = OpenCreating(native, O_RDWR | O_EXCL);
  bool fresh = fd >= 0;
  if (!fresh && errno == EEXIST && !mustBeNew) fd = ::open(native.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Failed();
  handle_ = fd;
  size_ = 0;
  // Only a regular file is ever removed again: an existing device or FIFO
  // named as the output stays.
  struct stat st;
  const bool regular = fresh || (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode));
  if (regular) path_ = path;
  ok_ = (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno == ENOLCK || errno == EOPNOTSUPP) &&
        (fresh || !regular || ::ftruncate(fd, 0) == 0);
  return ok_ || Failed();
}

bool PiecewiseFile::CopyInto(PiecewiseFile& out) {
  if (!ok_ || !out.ok_) return false;
  return out.CopyRange(handle_, 0, size_) == CopyStatus::Copied;
}

PiecewiseFile::CopyStatus PiecewiseFile::CopyFromFile(const std::u16string& path, const FileStamp& stamp,
                                                      std::uint64_t offset, std::uint64_t length) {
  if (!ok_) return CopyStatus::WriteFailed;
  if (source_ < 0 || sourcePath_ != path) {
    CloseSource();
    struct stat st;
    const int fd = OpenRegularForReading(Native(path), st);
    if (fd >= 0) {
      source_ = fd;
      sourcePath_ = path;
    }
    if (fd < 0 || StampOf(st) != stamp) {
      CloseSource();
      ok_ = false;
      return CopyStatus::SourceUnreadable;
    }
  }
  return CopyRange(source_, offset, length);
}

PiecewiseFile::CopyStatus PiecewiseFile::CopyRange(std::intptr_t from, std::uint64_t offset, std::uint64_t length) {
  if (!ok_) return CopyStatus::WriteFailed;
  const int in = static_cast<int>(from);
  off_t at = static_cast<off_t>(offset);
  std::uint64_t left = length;
  auto fail = [this](CopyStatus status) {
    ok_ = false;
    return status;
  };
  // In the kernel where it can; through a buffer where it cannot (another
  // file system, an old kernel).
  while (left > 0) {
    const ssize_t n =
        ::copy_file_range(in, &at, static_cast<int>(handle_), nullptr, static_cast<std::size_t>(left), 0);
    if (n > 0) {
      size_ += static_cast<std::uint64_t>(n);
      left -= static_cast<std::uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return fail(CopyStatus::SourceUnreadable);  // the file holds fewer bytes
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
      NoteWriteFailure(errno);
      return fail(CopyStatus::WriteFailed);
    }
    break;
  }
  std::string buffer;
  while (left > 0) {
    if (buffer.empty()) buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left, 1 << 20)));
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
    const ssize_t got = ::pread(in, buffer.data(), want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return fail(CopyStatus::SourceUnreadable);
    at += got;
    left -= static_cast<std::uint64_t>(got);
    if (!Write(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return CopyStatus::WriteFailed;
  }
  return CopyStatus::Copied;
}

void PiecewiseFile::CloseSource() {
  if (source_ >= 0) ::close(static_cast<int>(source_));
  source_ = -1;
  sourcePath_.clear();
}

bool PiecewiseFile::Write(std::string_view bytes) {
  if (!ok_) return false;
  ok_ = WriteAll(static_cast<int>(handle_), bytes);
  if (!ok_) return Failed();
  size_ += bytes.size();
  return ok_;
}

bool PiecewiseFile::Write(const std::vector<std::string_view>& pieces) {
  std::size_t next = 0;      // the first piece not wholly written
  std::size_t written = 0;   // bytes of pieces[next] already written
  while (ok_ && next < pieces.size()) {
    iovec vectors[64];
    int count = 0;
    for (std::size_t i = next; i < pieces.size() && count < 64; ++i) {
      const std::size_t skip = i == next ? written : 0;
      vectors[count].iov_base = const_cast<char*>(pieces[i].data() + skip);
      vectors[count].iov_len = pieces[i].size() - skip;
      ++count;
    }
    ssize_t n = ::writev(static_cast<int>(handle_), vectors, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) NoteWriteFailure(errno);
      ok_ = false;
      break;
    }
    size_ += static_cast<std::uint64_t>(n);
    std::size_t done = static_cast<std::size_t>(n);
    while (next < pieces.size() && done >= pieces[next].size() - written) {
      done -= pieces[next].size() - written;
      written = 0;
      ++next;
    }
    written += done;
  }
  return ok_;
}

bool PiecewiseFile::Commit() {
  CloseSource();
  if (handle_ < 0) return false;
  const int closed = ::close(static_cast<int>(handle_));
  if (closed != 0) NoteWriteFailure(errno);
  handle_ = -1;
  const bool written = ok_ && closed == 0;
  if (!written && !path_.empty()) ::unlink(Native(path_).c_str());
  path_.clear();
  return written;
}

void PiecewiseFile::Discard() {
  if (handle_ < 0) return;
  ok_ = false;
  Commit();
}

bool WriteNewFile(const std::u16string& path, std::string_view data) {
  return WriteOpened(OpenCreating(Native(path), O_WRONLY | O_EXCL), data, false);
}

}  // namespace platform
