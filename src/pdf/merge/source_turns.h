// Turns taken in input order by sources collected at the same time: a
// source waits until every one in front of it is done with the step.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

class SourceTurns {
 public:
  explicit SourceTurns(std::size_t count) : done_(count, false) {}

  // Marks source `index` done; calling it again changes nothing.
  void Done(std::size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= done_.size() || done_[index]) return;
    done_[index] = true;
    while (prefix_ < done_.size() && done_[prefix_]) ++prefix_;
    changed_.notify_all();
  }

  // Sources are started in input order, so those in front are running or
  // finished: the wait ends.
  void WaitForThoseBefore(std::size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return prefix_ >= index; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> done_;
  std::size_t prefix_ = 0;  // sources [0, prefix_) are done
};
