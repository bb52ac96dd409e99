// A few threads of the batch's own on which image conversions run while the
// batch's thread goes on with the list: at most as many tasks at once as
// there are threads, the threads made only as tasks arrive.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ImageWorkers {
 public:
  // At most `threads` (at least 1) tasks run at once.
  explicit ImageWorkers(int threads);
  // Waits for every task handed over, then ends the threads.
  ~ImageWorkers();
  ImageWorkers(const ImageWorkers&) = delete;
  ImageWorkers& operator=(const ImageWorkers&) = delete;

  // Blocks until fewer than the threads' number of tasks are running, then
  // hands `task` to a thread. A thread that cannot be made leaves the task to
  // those there are; with none at all, the task runs here, on the caller's
  // thread.
  void Start(std::function<void()> task);
  // Blocks until fewer than the threads' number of tasks are running; when
  // only the caller hands over tasks, its next Start then does not wait.
  void WaitUntilFree();
  // Blocks until every task handed over has ended.
  void WaitAll();

  // The number of workers a batch takes by default: one per processor, at
  // most 8.
  static int ForThisMachine();

 private:
  void Work();

  const std::size_t limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> waiting_;
  std::size_t busy_ = 0;  // tasks handed over and not yet ended
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// How many image workers a batch runs with `asked` (0: ForThisMachine) for
// `images` image files: at least 1, at most one per image.
int ImageWorkerCount(int asked, std::size_t images);
