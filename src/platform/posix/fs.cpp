// Linux file-system backend. Paths arrive as UTF-16 and go to the kernel as
// the UTF-8 (or raw) bytes they came from.
#include "platform/fs.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/text.h"

namespace platform {
namespace {

std::string Native(const std::u16string& path) { return Utf16ToUtf8(path); }

// Closes the descriptor on every path out.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

bool WriteAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteOpened(int raw, std::string_view data, bool truncate) {
  Fd fd(raw);
  if (fd.fd < 0) return false;
  // Exclusive while writing: a writer or reader holding the lock keeps us out,
  // and the file is emptied only once the lock is ours.
  if (::flock(fd.fd, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EOPNOTSUPP) return false;
  if (truncate && ::ftruncate(fd.fd, 0) != 0) return false;
  bool ok = WriteAll(fd.fd, data);
  int closed = ::close(fd.fd);
  fd.fd = -1;
  return ok && closed == 0;
}

// Opens `path` for reading only when it is a regular file. The open itself
// must not wait: on a FIFO a plain open blocks until some writer appears,
// which a hostile input folder can arrange never to happen. Non-blocking mode
// changes nothing for the reads of a regular file. -1 for anything else (a
// FIFO, socket, device or folder) or when the open fails.
int OpenRegularForReading(const std::string& path, struct stat& st) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

FileStamp StampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.volume = static_cast<std::uint64_t>(st.st_dev);
  stamp.file = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.written = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000ull +
                  static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
  return stamp;
}

bool CopyToNew(const std::string& from, const std::string& to) {
  struct stat st;
  Fd in(OpenRegularForReading(from, st));
  if (in.fd < 0) return false;
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777));
  if (out.fd < 0) return false;
  char buf[1 << 16];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!WriteAll(out.fd, std::string_view(buf, static_cast<std::size_t>(n)))) {
      ok = false;
      break;
    }
  }
  int closed = ::close(out.fd);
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

ReadStatus ReadWholeFile(const std::u16string& path, std::string& data, FileStamp* stamp) {
  struct stat st;
  Fd fd(OpenRegularForReading(Native(path), st));
  if (fd.fd < 0 || st.st_size <= 0 || static_cast<unsigned long long>(st.st_size) >= 0xFFFFFFFFull) {
    data.clear();
    return fd.fd < 0 ? ReadStatus::OpenFailed : ReadStatus::BadSize;
  }
  std::size_t size = static_cast<std::size_t>(st.st_size);
  // Whatever `data` held is overwritten, not cleared first: only bytes past
  // its old size are filled before the read (a reused buffer costs no fill).
  // A buffer too small is let go before the new one is made, not grown:
  // growing would copy its old bytes and hold both blocks for a moment.
  if (data.capacity() < size) std::string().swap(data);
  data.reserve(size);
  data.resize(size);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd.fd, data.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done != size) {
    data.clear();
    return ReadStatus::ReadFailed;
  }
  if (stamp) *stamp = StampOf(st);
  return ReadStatus::Ok;
}

namespace {

// The mappings alive, for the bus-error handler: a read of a page past the
// end of a file shortened since it was mapped raises SIGBUS, which would end
// the process. The handler puts a zero page there instead and marks the
// mapping damaged. A fixed table, so that the handler takes no lock.
constexpr std::size_t kMappingSlots = 256;
struct MappingSlot {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> damaged{false};
};
MappingSlot g_mappings[kMappingSlots];
std::uintptr_t g_pageSize = 4096;
struct sigaction g_previousBusHandler;

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (MappingSlot& slot : g_mappings) {
    const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    if (begin == 0 || at < begin || at >= slot.end.load(std::memory_order_acquire)) continue;
    void* page = reinterpret_cast<void*>(at & ~(g_pageSize - 1));
    if (::mmap(page, g_pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      slot.damaged.store(true, std::memory_order_release);
      return;
    }
  }
  // Not a page of ours: whatever was there before handles it.
  const struct sigaction& previous = g_previousBusHandler;
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  } else {
    ::signal(SIGBUS, SIG_DFL);  // the faulting read runs again and ends the process as usual
  }
}

bool InstallBusErrorHandler() {
  static const bool installed = [] {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) g_pageSize = static_cast<std::uintptr_t>(page);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &g_previousBusHandler) == 0;
  }();
  return installed;
}

}  // namespace

FileMapping::~FileMapping() {
  MappingSlot& slot = g_mappings[token_];
  ::munmap(const_cast<char*>(data_), size_);
  slot.end.store(0, std::memory_order_release);
  slot.damaged.store(false, std::memory_order_release);
  slot.begin.store(0, std::memory_order_release);
}

bool FileMapping::damaged() const { return g_mappings[token_].damaged.load(std::memory_order_acquire); }

std::shared_ptr<const FileMapping> MapWholeFile(const std::u16string& path) {
  if (!InstallBusErrorHandler()) return nullptr;
  struct stat st;
  Fd fd(OpenRegularForReading(Native(path), st));
  if (fd.fd < 0 || st.st_size <= 0 || static_cast<unsigned long long>(st.st_size) >= 0xFFFFFFFFull) return nullptr;
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  // A slot first: claimed by setting its start, filled once mapped.
  std::size_t index = 0;
  for (; index < kMappingSlots; ++index) {
    std::uintptr_t free = 0;
    if (g_mappings[index].begin.compare_exchange_strong(free, 1, std::memory_order_acq_rel)) break;
  }
  if (index == kMappingSlots) return nullptr;  // read instead
  MappingSlot& slot = g_mappings[index];
  void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.fd, 0);
  if (at == MAP_FAILED) {
    slot.begin.store(0, std::memory_order_release);
    return nullptr;
  }
  const auto begin = reinterpret_cast<std::uintptr_t>(at);
  slot.end.store(begin + size, std::memory_order_release);
  slot.begin.store(begin, std::memory_order_release);
  return std::make_shared<const FileMapping>(static_cast<const char*>(at), size, StampOf(st),
                                             static_cast<std::intptr_t>(index));
}

bool WriteWholeFile(const std::u16string& path, std::string_view data) {
  // Created afresh when it can be: emptying a file that was just made would
  // only make the file system start writing it back at close.
  const std::string native = Native(path);
  int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) return WriteOpened(fd, data, false);
  if (errno != EEXIST) return false;
  return WriteOpened(::open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666), data, true);
}

PiecewiseFile::~PiecewiseFile() { Discard(); }

bool PiecewiseFile::Create(const std::u16string& path) { return Open(path, false); }
bool PiecewiseFile::CreateNew(const std::u16string& path) { return Open(path, true); }

bool PiecewiseFile::Open(const std::u16string& path, bool mustBeNew) {
  Discard();
  const std::string native = Native(path);
  int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  bool fresh = fd >= 0;
  if (!fresh && errno == EEXIST && !mustBeNew) fd = ::open(native.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  handle_ = fd;
  size_ = 0;
  // Only a regular file is ever removed again: an existing device or FIFO
  // named as the output stays.
  struct stat st;
  const bool regular = fresh || (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode));
  if (regular) path_ = path;
  ok_ = (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno == ENOLCK || errno == EOPNOTSUPP) &&
        (fresh || !regular || ::ftruncate(fd, 0) == 0);
  return ok_;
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
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return fail(CopyStatus::WriteFailed);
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
  if (ok_) size_ += bytes.size();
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
  return WriteOpened(::open(Native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666), data, false);
}

std::uint64_t FileSize(const std::u16string& path) {
  struct stat st;
  if (::stat(Native(path).c_str(), &st) != 0 || st.st_size < 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

bool StampOfFile(const std::u16string& path, FileStamp& stamp) {
  struct stat st;
  if (::stat(Native(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp = StampOf(st);
  return true;
}

bool QueryAttributes(const std::u16string& path, FileAttributes* attributes) {
  struct stat st;
  if (::stat(Native(path).c_str(), &st) != 0) {
    // A dangling link still occupies its name.
    if (::lstat(Native(path).c_str(), &st) != 0) return false;
  }
  if (attributes) attributes->isFolder = S_ISDIR(st.st_mode);
  return true;
}

bool IsFolder(const std::u16string& path) {
  FileAttributes a;
  return QueryAttributes(path, &a) && a.isFolder;
}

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
  return MoveStatus::Failed;
}

bool RemoveFile(const std::u16string& path) { return ::unlink(Native(path).c_str()) == 0; }

bool CreateFolder(const std::u16string& path, bool privateToUser) {
  std::string p = Native(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return ::mkdir(p.c_str(), privateToUser ? 0700 : 0777) == 0;
}

bool RemoveEmptyFolder(const std::u16string& path) { return ::rmdir(Native(path).c_str()) == 0; }

std::u16string AbsolutePath(const std::u16string& path) {
  if (path.empty() || path[0] == u'/') return path;
  char* cwd = ::getcwd(nullptr, 0);  // any length
  if (!cwd) return path;
  std::string folder = cwd;
  ::free(cwd);
  if (folder.back() != '/') folder.push_back('/');
  return Utf8ToUtf16(folder) + path;
}

bool RemoveFolderTree(const std::u16string& path) {
  std::string p = Native(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return false;
  int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) RemoveBelow(fd);
  return ::rmdir(p.c_str()) == 0 || errno == ENOENT;
}

std::u16string TempPath() {
  const char* dir = ::getenv("TMPDIR");
  std::string p = (dir && *dir) ? dir : "/tmp";
  if (p.back() != '/') p.push_back('/');
  return Utf8ToUtf16(p);
}

std::uint32_t ProcessId() { return static_cast<std::uint32_t>(::getpid()); }

std::uint64_t TickCount64() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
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

std::uint32_t GetEnvironment(const char* name, char* buffer, std::uint32_t size) {
  const char* value = ::getenv(name);
  if (!value || !*value) return 0;
  std::size_t len = std::strlen(value);
  if (len + 1 > size) return static_cast<std::uint32_t>(len + 1);
  std::memcpy(buffer, value, len + 1);
  return static_cast<std::uint32_t>(len);
}

}  // namespace platform
