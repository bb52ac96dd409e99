#include "app/image_workers.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace {

// Past a few threads the conversions wait on the kernel handing out fresh
// pages for their buffers rather than on the processors (100 JPEGs merged on
// 15 processors: 4 workers 0.140 s, 8 0.143 s, 15 0.164 s), and each worker
// may hold the canvas of a large scan.
constexpr unsigned kMostImageWorkers = 8;

}  // namespace

ImageWorkers::ImageWorkers(int threads) : limit_(static_cast<std::size_t>(std::max(threads, 1))) {}

ImageWorkers::~ImageWorkers() {
  WaitAll();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void ImageWorkers::Start(std::function<void()> task) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return busy_ < limit_; });
  ++busy_;
  waiting_.push_back(std::move(task));
  if (threads_.size() < busy_) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      if (threads_.empty()) {
        // No thread at all: the batch goes on one file at a time.
        std::function<void()> here = std::move(waiting_.back());
        waiting_.pop_back();
        lock.unlock();
        here();
        lock.lock();
        --busy_;
        changed_.notify_all();
        return;
      }
    }
  }
  lock.unlock();
  changed_.notify_all();
}

void ImageWorkers::WaitUntilFree() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return busy_ < limit_; });
}

void ImageWorkers::WaitAll() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return busy_ == 0; });
}

void ImageWorkers::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // stopping, nothing left
    std::function<void()> task = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // what it holds goes before the count says it ended
    lock.lock();
    --busy_;
    changed_.notify_all();
  }
}

int ImageWorkers::ForThisMachine() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? 1 : static_cast<int>(std::min(processors, kMostImageWorkers));
}

int ImageWorkerCount(int asked, std::size_t images) {
  const std::size_t wanted = static_cast<std::size_t>(asked > 0 ? asked : ImageWorkers::ForThisMachine());
  return static_cast<int>(std::max<std::size_t>(1, std::min(wanted, images)));
}
