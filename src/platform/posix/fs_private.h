// What the files of the Linux file-system backend share: the path as the
// kernel takes it, a descriptor closed on every way out, whole writes, the
// opening of a regular file for reading and its stamp.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "platform/fs.h"

namespace platform::detail {

// Paths arrive as UTF-16 and go to the kernel as the UTF-8 (or raw) bytes
// they came from.
inline std::string Native(const std::u16string& path) { return Utf16ToUtf8(path); }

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

inline bool WriteAll(int fd, std::string_view data) {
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

// Opens `path` for reading only when it is a regular file. The open itself
// must not wait: on a FIFO a plain open blocks until some writer appears,
// which a hostile input folder can arrange never to happen. Non-blocking mode
// changes nothing for the reads of a regular file. -1 for anything else (a
// FIFO, socket, device or folder) or when the open fails.
inline int OpenRegularForReading(const std::string& path, struct stat& st) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Keeps the cause of the write that just failed, from `err` (an errno
// value), for LastWriteFailure.
void NoteWriteFailure(int err);

inline FileStamp StampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.volume = static_cast<std::uint64_t>(st.st_dev);
  stamp.file = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.written = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000ull +
                  static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
  return stamp;
}

}  // namespace platform::detail
