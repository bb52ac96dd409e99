/*
 * Receives lines over a named pipe. The constructor creates and opens it, WaitForLine polls,
 * collects bytes in pending_ and cuts off one line per call, and the destructor closes and unlinks
 * it.
 */
#include "support/line_fifo.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/text.h"

LineFifo::LineFifo(const std::u16string& path) : path_(Utf16ToUtf8(path)) {
  if (::mkfifo(path_.c_str(), 0600) == 0) fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

LineFifo::~LineFifo() {
  if (fd_ >= 0) ::close(fd_);
  ::unlink(path_.c_str());
}

std::string LineFifo::WaitForLine(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // fd_ stays -1 if mkfifo or open failed, which gives an empty result at once.
  while (fd_ >= 0) {
    // Buffered text comes before the clock: one read may bring several lines.
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p = {fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[512];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) pending_.append(buf, static_cast<std::size_t>(n));
    else if (n < 0 && errno != EAGAIN && errno != EINTR) break;
  }
  return {};
}
