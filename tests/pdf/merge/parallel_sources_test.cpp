// The sources of a merge on a pool: each gets the number shift of the sources
// in front of it (those that never report count none), the caller takes
// them in input order, no more are open than the bounds allow, and a merge
// run by a task of the pool itself, with no other thread to help, still ends.
#include "pdf/merge/parallel_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

// What the collections saw of the sources open beside them.
struct Bounds {
  std::mutex mutex;
  std::vector<std::size_t> started, released;
  std::size_t mostOpen = 0;  // started and not yet taken
  bool overHeld = false;     // more than the held bound, beside another
};

// Collects `sizes.size()` sources: source i numbers i + 1 objects (every
// third never reports) and records its shift; returns the shifts in the
// order taken.
std::vector<std::int32_t> CollectAll(const std::vector<std::uint64_t>& sizes, std::size_t workers,
                                     std::uint64_t heldBytes, Executor& pool, Bounds& bounds) {
  std::vector<std::int32_t> shifts;
  ParallelSources sources(sizes, workers, heldBytes, [&](ParallelSources& self, std::size_t index, CollectedSource& out) {
    {
      std::lock_guard<std::mutex> lock(bounds.mutex);
      bounds.started.push_back(index);
      std::size_t open = 0;
      std::uint64_t openBytes = 0;
      for (std::size_t started : bounds.started) {
        if (std::find(bounds.released.begin(), bounds.released.end(), started) != bounds.released.end()) continue;
        ++open;
        openBytes += sizes[started];
      }
      bounds.mostOpen = std::max(bounds.mostOpen, open);
      if (open > 1 && openBytes > heldBytes) bounds.overHeld = true;
    }
    out.opened = true;
    if (index % 3 != 2) out.state.numberShift = self.Collected(index, index + 1);
  }, pool);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // No longer counted from before it is taken, as the next may start
    // before Take returns: the counts here never exceed the pool's own.
    {
      std::lock_guard<std::mutex> lock(bounds.mutex);
      bounds.released.push_back(i);
    }
    std::unique_ptr<CollectedSource> source = sources.Take();
    EXPECT_TRUE(source->opened);
    EXPECT_EQ(source->state.sourceIndex, i);
    shifts.push_back(source->state.numberShift);
  }
  return shifts;
}

TEST(ParallelSources, ShiftsAreThePrefixSumsWithinTheBoundsOnAnyPool) {
  std::vector<std::uint64_t> sizes;
  std::vector<std::int32_t> wanted;
  std::int32_t sum = 0;
  for (std::size_t i = 0; i < 30; ++i) {
    sizes.push_back(i % 5 == 0 ? 900 : 100);  // now and then one larger than the bound
    wanted.push_back(i % 3 == 2 ? 0 : sum);
    if (i % 3 != 2) sum += static_cast<std::int32_t>(i + 1);
  }
  const struct {
    std::size_t threads, workers;
    std::uint64_t held;
    bool fromAPoolTask;  // the merge itself runs as a task of the pool
  } cases[] = {
      {1, 1, 1000, false}, {4, 4, 1000, false}, {4, 8, 250, false}, {3, 3, 1, false},
      {1, 4, 1000, true},  {2, 4, 350, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.workers << " workers, held " << c.held
                                    << (c.fromAPoolTask ? ", from a task of the pool" : ""));
    Executor pool(c.threads);
    Bounds bounds;
    std::vector<std::int32_t> shifts;
    if (c.fromAPoolTask) {
      TaskGroup merge(0, pool);
      merge.Run([&] { shifts = CollectAll(sizes, c.workers, c.held, pool, bounds); });
    } else {
      shifts = CollectAll(sizes, c.workers, c.held, pool, bounds);
    }
    EXPECT_EQ(shifts, wanted);
    EXPECT_LE(bounds.mostOpen, 2 * c.workers);
    EXPECT_FALSE(bounds.overHeld);
    EXPECT_LE(pool.threadsMade(), c.threads);
  }
}

}  // namespace
