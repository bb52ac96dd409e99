// The pool with real threads: results back in the order asked for whichever
// finished first, no more of a group running at once than it allows,
// threads made only when work finds none idle, and a waiting task that runs
// its own group's queued tasks but never another group's. A wait that would
// never end fails on a guard's timeout instead of hanging; nothing here
// sleeps to decide an outcome.
#include "base/executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

constexpr auto kGuard = std::chrono::seconds(20);

// Flags and counters that tasks on several threads set and wait for.
class Board {
 public:
  void Set(int flag) {
    std::lock_guard<std::mutex> lock(mutex_);
    flags_.push_back(flag);
    changed_.notify_all();
  }
  bool IsSet(int flag) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(flags_.begin(), flags_.end(), flag) != flags_.end();
  }
  // False when the guard ran out first.
  bool WaitFor(int flag) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kGuard,
                             [&] { return std::find(flags_.begin(), flags_.end(), flag) != flags_.end(); });
  }
  std::vector<int> flags() {
    std::lock_guard<std::mutex> lock(mutex_);
    return flags_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> flags_;
};

// Counts the tasks inside it at once, and the most there were.
class Running {
 public:
  void Enter() {
    const int now = ++now_;
    int most = most_.load();
    while (now > most && !most_.compare_exchange_weak(most, now)) {
    }
  }
  void Leave() { --now_; }
  int most() const { return most_.load(); }

 private:
  std::atomic<int> now_{0};
  std::atomic<int> most_{0};
};

TEST(Executor, ResultsComeBackInTheOrderAskedWhateverFinishedFirst) {
  const struct {
    std::size_t threads, mostRunning;  // mostRunning 0: the pool's size
    int expectMostRunning;
  } cases[] = {{1, 0, 1}, {2, 0, 2}, {4, 2, 2}, {4, 3, 3}, {3, 8, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, at most " << c.mostRunning);
    Executor pool(c.threads);
    Board finished;
    Running running;
    std::atomic<bool> guardRanOut{false};
    constexpr int kTasks = 24;
    {
      InOrder<int> results(c.mostRunning, pool);
      for (int i = 0; i < kTasks; ++i) {
        results.Run([&, i] {
          running.Enter();
          // Where two may run at once, the first ends only after the second.
          if (i == 0 && c.expectMostRunning > 1 && !finished.WaitFor(1)) guardRanOut = true;
          running.Leave();
          finished.Set(i);
          return i * i;
        });
      }
      EXPECT_EQ(results.pending(), static_cast<std::size_t>(kTasks));
      for (int i = 0; i < kTasks; ++i) EXPECT_EQ(results.TakeNext(), i * i);
      EXPECT_EQ(results.pending(), 0u);
    }
    EXPECT_FALSE(guardRanOut);
    if (c.expectMostRunning > 1) {
      const std::vector<int> order = finished.flags();
      EXPECT_LT(std::find(order.begin(), order.end(), 1), std::find(order.begin(), order.end(), 0));
    }
    EXPECT_LE(running.most(), c.expectMostRunning);
    EXPECT_LE(pool.threadsMade(), c.threads);
  }
}

TEST(Executor, ThreadsAreMadeOnlyWhenWorkFindsNoneIdle) {
  Executor pool(4);
  TaskGroup group(0, pool);
  for (int i = 0; i < 5; ++i) {
    group.Run([] {});
    group.Wait();
  }
  EXPECT_EQ(pool.threadsMade(), 1u);

  // Four that can only end together need four threads, and get them.
  std::atomic<int> arrived{0};
  std::atomic<bool> guardRanOut{false};
  for (int i = 0; i < 4; ++i) {
    group.Run([&] {
      ++arrived;
      const auto deadline = std::chrono::steady_clock::now() + kGuard;
      while (arrived.load() < 4) {
        if (std::chrono::steady_clock::now() > deadline) {
          guardRanOut = true;
          return;
        }
        std::this_thread::yield();
      }
    });
  }
  group.Wait();
  EXPECT_FALSE(guardRanOut);
  EXPECT_EQ(pool.threadsMade(), 4u);
  EXPECT_EQ(pool.mostBusy(), 4u);

  for (int i = 0; i < 40; ++i) group.Run([] {});
  group.Wait();
  EXPECT_EQ(pool.threadsMade(), 4u);
}

TEST(Executor, AWaitingTaskRunsItsOwnGroupsQueuedTasksAndNoOther) {
  // One thread: the outer task holds it, so its sub-tasks run only if the
  // outer task runs them itself. Another group's task, queued first, waits
  // for the outer task to end: taken up by the waiting outer task it would
  // wait on the task beneath it on the same thread.
  Executor pool(1);
  Board board;
  enum { kOuterStarted = 100, kOtherQueued, kOuterDone, kOtherRanFirst };
  std::vector<int> subResults;
  std::atomic<bool> guardRanOut{false};
  {
    TaskGroup outer(0, pool);
    TaskGroup other(0, pool);
    outer.Run([&] {
      board.Set(kOuterStarted);
      if (!board.WaitFor(kOtherQueued)) guardRanOut = true;
      InOrder<int> sub(0, pool);
      for (int i = 0; i < 6; ++i) sub.Run([i] { return 10 + i; });
      while (sub.pending() > 0) subResults.push_back(sub.TakeNext());
      board.Set(kOuterDone);
    });
    ASSERT_TRUE(board.WaitFor(kOuterStarted));
    other.Run([&] {
      if (!board.IsSet(kOuterDone)) {
        board.Set(kOtherRanFirst);
        board.WaitFor(kOuterDone);
      }
    });
    board.Set(kOtherQueued);
  }
  EXPECT_FALSE(guardRanOut);
  EXPECT_FALSE(board.IsSet(kOtherRanFirst));
  EXPECT_EQ(subResults, (std::vector<int>{10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(pool.threadsMade(), 1u);
}

}  // namespace
