/*
 * Runs the collections on an executor and hands their results back in input order. The constructor
 * and each Take start sources in index order while the count and byte bounds allow. A collection
 * reports its object count, then blocks until all sources in front have reported, and gets the sum
 * of their counts as its shift. The mutex guards that bookkeeping.
 */
#include "pdf/merge/parallel_sources.h"

#include <algorithm>
#include <utility>

namespace {

std::size_t WorkersFor(std::size_t workers, std::size_t sources) {
  // With 8 workers and 3 sources this gives 3, so 6 may be in flight; with no sources it gives 1.
  return std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(sources, 1));
}

}  // namespace

ParallelSources::ParallelSources(std::vector<std::uint64_t> sizes, std::size_t workers, std::uint64_t heldBytes,
                                 CollectFunction collect, Executor& executor)
    : collect_(std::move(collect)),
      count_(sizes.size()),
      inFlight_(2 * WorkersFor(workers, sizes.size())),
      sizes_(std::move(sizes)),
      held_(heldBytes),
      shared_(count_),
      objectCounts_(count_, 0),
      collected_(count_, false),
      shifts_(count_ + 1, 0),
      results_(WorkersFor(workers, count_), executor) {
  // Set before StartWhatFits, since a collection may need it as soon as it runs.
  form_.waitForTurn = [this](std::size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    return WaitForTurn(lock, index);
  };
  StartWhatFits();
}

ParallelSources::~ParallelSources() { Stop(); }

// A task that begins after this skips collect_ but still reports 0 objects, so sources waiting
// behind it go on.
void ParallelSources::Stop() { stopping_.store(true); }

void ParallelSources::StartWhatFits() {
  while (!stopping_.load() && next_ < count_ && next_ - taken_ < inFlight_) {
    // With nothing held, a source goes whatever its size.
    ByteBudget::Ticket ticket = held_.TryAcquire(sizes_[next_], ByteBudget::Alone::Admitted);
    // Not a failure: the next Take gives a ticket back and tries again.
    if (!ticket) return;
    heldTickets_.push_back(std::move(ticket));
    const std::size_t index = next_++;
    results_.Run([this, index] { return Collect(index); });
  }
}

std::unique_ptr<CollectedSource> ParallelSources::Collect(std::size_t index) {
  auto out = std::make_unique<CollectedSource>();
  if (!stopping_.load()) {
    out->state.sharedForm = &form_;
    out->state.sourceIndex = index;
    collect_(*this, index, *out);
  }
  shared_.turns().Done(index);
  bool reported = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reported = collected_[index];
  }
  // A collection that never reported still must not hold up the sources behind it.
  if (!reported) Collected(index, 0);
  return out;
}

std::int32_t ParallelSources::WaitForTurn(std::unique_lock<std::mutex>& lock, std::size_t index) {
  // A plain wait: the sources in front were started before this one, so
  // they are running, never queued behind it.
  changed_.wait(lock, [&] { return collectedPrefix_ >= index; });
  return static_cast<std::int32_t>(shifts_[index]);
}

std::int32_t ParallelSources::Collected(std::size_t index, std::size_t objectCount) {
  std::unique_lock<std::mutex> lock(mutex_);
  objectCounts_[index] = objectCount;
  collected_[index] = true;
  // Reports may come in any order. With counts 5, 7 and 4, nothing moves until source 0 reports;
  // then the prefix runs over all that are in, giving shifts 0, 5 and 12.
  while (collectedPrefix_ < count_ && collected_[collectedPrefix_]) {
    shifts_[collectedPrefix_ + 1] =
        shifts_[collectedPrefix_] + static_cast<std::int64_t>(objectCounts_[collectedPrefix_]);
    ++collectedPrefix_;
  }
  changed_.notify_all();
  return WaitForTurn(lock, index);
}

std::unique_ptr<CollectedSource> ParallelSources::Take() {
  std::unique_ptr<CollectedSource> source = results_.TakeNext();
  // Tickets are queued in start order, so the front one belongs to the source just taken; it must
  // go before StartWhatFits measures the room.
  heldTickets_.pop_front();
  ++taken_;
  StartWhatFits();
  return source;
}
