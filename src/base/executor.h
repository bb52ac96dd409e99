// The process's worker threads. Image conversions, the sources of a merge
// and the segments of a deflate stream are handed to one pool as tasks of a
// group; a group runs at most so many of its tasks at once and hands results
// back in the order they were handed over, so no output byte or text depends
// on how many threads there are or which ran what.
//
// How many threads: one per processor the hardware reports, at least 1 and
// at most kMostPoolThreads; each feature runs at most that many of its tasks
// at once unless it asks for fewer. Image conversions are what the threads
// are for: a batch of them gets faster with each thread up to about eight
// and no faster past that, while every thread more holds the buffers of one
// more image, so peak memory keeps rising. A merge and the segments of one
// image gain nothing past two or three threads, since one thread feeds them
// or takes their results in order; a larger pool would only cost memory.
//
// Nesting: a task may hand over tasks of its own (an image its deflate
// segments) and wait for them; while it waits it runs queued tasks of the
// group it waits on, never those of another group (which could be waiting on
// it), so nesting never adds a thread. A task of a group that waits on an
// earlier task of the same group (a merge source waiting for the sources in
// front of it) waits plainly: the group starts its tasks in the order they
// were handed over, so the earlier one is already running.
//
// A thread that cannot be made leaves the work to those there are; with none
// at all, a task runs on the thread that hands it over.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

inline constexpr std::size_t kMostPoolThreads = 8;

// The pool size for a machine whose hardware reports `processors` (0: it
// could not tell).
std::size_t PoolThreadsFor(unsigned processors);

class TaskGroup;

class Executor {
 public:
  // The process's pool, PoolThreadsFor the hardware. Never destroyed: its
  // threads end with the process, so an exit never waits on them.
  static Executor& Process();

  // A pool of `threads` (at least 1), each made only once a task finds no
  // thread idle. Destroy only once every group on it is gone.
  explicit Executor(std::size_t threads);
  ~Executor();
  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;

  std::size_t size() const { return size_; }
  // Threads made so far, and the most that ran tasks at the same time (a
  // task run inside another on the same thread counts once).
  std::size_t threadsMade() const;
  std::size_t mostBusy() const;

 private:
  friend class TaskGroup;

  struct Group {
    std::size_t limit = 1;                    // of its tasks running at once
    std::deque<std::function<void()>> queue;  // handed over, not yet started
    std::size_t tickets = 0;                  // its entries in tickets_
    std::size_t running = 0;
    std::condition_variable changed;  // a task of the group ended
  };

  // Under mutex_.
  void Add(std::unique_lock<std::mutex>& lock, Group& group, std::function<void()> task);
  void Refill(Group& group);
  void MakeThread();
  void RunFront(std::unique_lock<std::mutex>& lock, Group& group);
  void WaitUntil(std::unique_lock<std::mutex>& lock, Group& group, const std::function<bool()>& done);
  void Forget(Group& group);

  void Work();

  const std::size_t size_;
  mutable std::mutex mutex_;
  std::condition_variable work_;
  // One entry a task start a group is owed, in the order they were owed.
  std::deque<Group*> tickets_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;  // threads waiting for an entry
  std::size_t busy_ = 0;
  std::size_t mostBusy_ = 0;
  bool stopping_ = false;
};

// Tasks handed to a pool together, at most `mostRunning` of them running at
// once. The destructor waits for every task handed over.
class TaskGroup {
 public:
  // `mostRunning` 0: the pool's size.
  explicit TaskGroup(std::size_t mostRunning = 0, Executor& executor = Executor::Process());
  ~TaskGroup();
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // Hands `task` over; tasks start in the order they were handed over.
  void Run(std::function<void()> task);

  // Blocks until `done()` holds, checked now and each time a task of the
  // group ends (under the pool's lock: keep it short, take no other lock).
  // On a thread of the pool, runs the group's queued tasks meanwhile.
  void WaitUntil(const std::function<bool()>& done);
  // Blocks until fewer than `count` tasks handed over have not ended.
  void WaitUntilFewer(std::size_t count);
  // Blocks until every task handed over has ended.
  void Wait() { WaitUntilFewer(1); }

 private:
  Executor& executor_;
  Executor::Group group_;
};

// Results made on a pool and taken back in the order they were asked for,
// whichever finished first. The owner (one thread) adds and takes; the
// makers run on the pool.
template <typename T>
class InOrder {
 public:
  explicit InOrder(std::size_t mostRunning = 0, Executor& executor = Executor::Process())
      : group_(mostRunning, executor) {}

  // The next result, made by `make` on the pool.
  void Run(std::function<T()> make) {
    Slot& slot = slots_.emplace_back();
    group_.Run([&slot, make = std::move(make)] {
      slot.value.emplace(make());
      slot.done.store(true, std::memory_order_release);
    });
  }
  // The next result, made already.
  void Add(T value) {
    Slot& slot = slots_.emplace_back();
    slot.value.emplace(std::move(value));
    slot.done.store(true, std::memory_order_release);
  }

  // Results asked for and not yet taken.
  std::size_t pending() const { return slots_.size(); }
  // The next result to take is made.
  bool NextReady() const { return !slots_.empty() && slots_.front().done.load(std::memory_order_acquire); }
  // The next result, once made (pending() must not be 0).
  T TakeNext() {
    Slot& next = slots_.front();
    group_.WaitUntil([&next] { return next.done.load(std::memory_order_acquire); });
    T value = std::move(*next.value);
    slots_.pop_front();
    return value;
  }

  TaskGroup& group() { return group_; }

 private:
  struct Slot {
    std::optional<T> value;
    std::atomic<bool> done{false};
  };

  std::deque<Slot> slots_;  // a deque keeps a slot in place while others come and go
  TaskGroup group_;         // gone first: its tasks write into the slots
};
