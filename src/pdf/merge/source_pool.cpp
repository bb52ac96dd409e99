/*
 * Collects the sources on several threads while one consumer takes the results in order. Workers
 * start sources by rising index, within limits on how many and how many bytes are ahead of the
 * consumer. Each reports its object count through Collected, and the running sum of the counts
 * gives every source the shift for its object numbers. One mutex guards the shared state, and one
 * condition variable announces each change to it.
 */
#include "pdf/merge/source_pool.h"

#include <algorithm>

SourcePool::SourcePool(std::vector<std::uint64_t> sizes, std::size_t workers, std::uint64_t heldBytes,
                       CollectFunction collect)
    : collect_(std::move(collect)),
      count_(sizes.size()),
      sizes_(std::move(sizes)),
      heldLimit_(heldBytes),
      results_(count_),
      objectCounts_(count_, 0),
      collected_(count_, false),
      done_(count_, false),
      shifts_(count_ + 1, 0) {
  workers = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count_, 1));
  inFlight_ = 2 * workers;
  form_.waitForTurn = [this](std::size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    return WaitForTurn(lock, index);
  };
  // Started last, because Work uses the other members at once.
  threads_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

SourcePool::~SourcePool() {
  Stop();
  // A worker waiting for its turn does not look at stopping_, yet the join ends once the running
  // collections return: sources start in order, so those before it are already with a worker, and
  // each reports even if its collection did not.
  for (std::thread& thread : threads_) thread.join();
}

void SourcePool::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = true;
  changed_.notify_all();
}

std::int32_t SourcePool::WaitForTurn(std::unique_lock<std::mutex>& lock, std::size_t index) {
  changed_.wait(lock, [&] { return collectedPrefix_ >= index; });
  return static_cast<std::int32_t>(shifts_[index]);
}

std::int32_t SourcePool::Collected(std::size_t index, std::size_t objectCount) {
  std::unique_lock<std::mutex> lock(mutex_);
  objectCounts_[index] = objectCount;
  collected_[index] = true;
  // Advances over each source reported without a gap. Counts of 5, 3 and 4 give shifts 0, 5, 8 and
  // 12; if source 1 reports before source 0, nothing moves until source 0 does.
  while (collectedPrefix_ < count_ && collected_[collectedPrefix_]) {
    shifts_[collectedPrefix_ + 1] =
        shifts_[collectedPrefix_] + static_cast<std::int64_t>(objectCounts_[collectedPrefix_]);
    ++collectedPrefix_;
  }
  changed_.notify_all();
  return WaitForTurn(lock, index);
}

std::unique_ptr<CollectedSource> SourcePool::Take(std::size_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done_[index]; });
  // Moves the window the workers check, so sources are to be taken in order and once each; the
  // result is moved out and its bytes are given back.
  taken_ = index + 1;
  held_ -= sizes_[index];
  changed_.notify_all();
  return std::move(results_[index]);
}

void SourcePool::Work() {
  for (;;) {
    std::size_t index = 0;
    CollectedSource* out = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] {
        // The source the consumer needs next may start whatever its size; with a limit of 100
        // bytes, one of 150 would otherwise never run and Take would wait forever. Others need
        // room in both limits: with 4 workers and 3 sources taken, indexes up to 10 may start.
        return stopping_ || next_ >= count_ || next_ == taken_ ||
               (next_ < taken_ + inFlight_ && held_ + sizes_[next_] <= heldLimit_);
      });
      if (stopping_ || next_ >= count_) return;
      index = next_++;
      held_ += sizes_[index];
      results_[index] = std::make_unique<CollectedSource>();
      // The pointer stays good without the lock, as Take moves the result out only after done_ is
      // set.
      out = results_[index].get();
    }
    out->state.sharedForm = &form_;
    out->state.sourceIndex = index;
    collect_(*this, index, *out);
    bool reported = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reported = collected_[index];
    }
    // A collection that never reported still must not hold up the sources behind it.
    if (!reported) Collected(index, 0);
    std::lock_guard<std::mutex> lock(mutex_);
    done_[index] = true;
    changed_.notify_all();
  }
}

std::size_t DefaultMergeWorkers(std::size_t sources) {
  // hardware_concurrency may return 0 when the count is unknown, which becomes 1 here. With 8
  // threads and 3 sources the answer is 3.
  const std::size_t hardware = std::max<unsigned>(std::thread::hardware_concurrency(), 1u);
  return std::clamp<std::size_t>(hardware, 1, std::max<std::size_t>(sources, 1));
}
