// Turns taken in input order by sources collected at the same time: a
// source waits until every one in front of it is done with the step.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

class SourceTurns {
 public:
  explicit SourceTurns(std::size_t count) : done_(count, false), turn_(count + 1) {}

  // Marks source `index` done; calling it again changes nothing.
  void Done(std::size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= done_.size() || done_[index]) return;
    done_[index] = true;
    const std::size_t before = prefix_;
    while (prefix_ < done_.size() && done_[prefix_]) ++prefix_;
    // Only those whose turn came are woken, each on its own.
    for (std::size_t i = before + 1; i <= prefix_; ++i) turn_[i].notify_all();
  }

  // Sources are started in input order, so those in front are running or
  // finished: the wait ends.
  void WaitForThoseBefore(std::size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (index >= turn_.size()) return;
    turn_[index].wait(lock, [&] { return prefix_ >= index; });
  }

 private:
  std::mutex mutex_;
  std::vector<bool> done_;
  std::vector<std::condition_variable> turn_;  // by the index of the source waiting
  std::size_t prefix_ = 0;                     // sources [0, prefix_) are done
};
