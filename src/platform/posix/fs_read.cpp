// Linux file-system backend: whole-file reads, the read-only mapping with
// the bus-error table that keeps a shortened file from ending the process,
// and what a path's stat tells (size, stamp, kind).
#include "platform/fs.h"

#include <errno.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/posix/fs_private.h"

namespace platform {

using detail::Fd;
using detail::Native;
using detail::OpenRegularForReading;
using detail::StampOf;

namespace {

// Reads until `size` bytes are in or the file ends or fails; the count read.
std::size_t ReadUpTo(int fd, char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

ReadStatus ReadWholeFile(const std::u16string& path, std::string& data, FileStamp* stamp, bool (*stop)()) {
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
    if (stop && stop()) break;
    const std::size_t block = stop ? std::min(size - done, kStoppableReadBlock) : size - done;
    const std::size_t got = ReadUpTo(fd.fd, data.data() + done, block);
    done += got;
    if (got < block) break;
  }
  if (done != size) {
    data.clear();
    return ReadStatus::ReadFailed;
  }
  if (stamp) *stamp = StampOf(st);
  return ReadStatus::Ok;
}

ReadStatus ReadFilePart(const std::u16string& path, std::size_t maxBytes, FilePart part, std::string& data) {
  data.clear();
  struct stat st;
  Fd fd(OpenRegularForReading(Native(path), st));
  if (fd.fd < 0) return ReadStatus::OpenFailed;
  const auto fileSize = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
  const std::size_t size = std::min(maxBytes, fileSize);
  if (part == FilePart::Tail && ::lseek(fd.fd, static_cast<off_t>(fileSize - size), SEEK_SET) < 0) return ReadStatus::ReadFailed;
  data.resize(size);
  data.resize(ReadUpTo(fd.fd, data.data(), size));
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

}  // namespace platform
