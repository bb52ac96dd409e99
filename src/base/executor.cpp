#include "base/executor.h"

#include <algorithm>
#include <system_error>

namespace {

// The pool this thread belongs to, if any: only its own threads run queued
// tasks while they wait, so that a thread outside never adds one to the
// threads working at once.
thread_local const Executor* t_pool = nullptr;
// Tasks running on this thread, one inside another.
thread_local std::size_t t_depth = 0;

}  // namespace

std::size_t PoolThreadsFor(unsigned processors) {
  return std::clamp<std::size_t>(processors, 1, kMostPoolThreads);
}

Executor& Executor::Process() {
  static Executor* const pool = new Executor(PoolThreadsFor(std::thread::hardware_concurrency()));
  return *pool;
}

Executor::Executor(std::size_t threads) : size_(std::max<std::size_t>(threads, 1)) {}

Executor::~Executor() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::size_t Executor::threadsMade() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return threads_.size();
}

std::size_t Executor::mostBusy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return mostBusy_;
}

void Executor::Add(std::unique_lock<std::mutex>& lock, Group& group, std::function<void()> task) {
  group.queue.push_back(std::move(task));
  Refill(group);
  if (threads_.empty()) RunFront(lock, group);
}

void Executor::Refill(Group& group) {
  while (group.tickets + group.running < group.limit && group.tickets < group.queue.size()) {
    if (tickets_.size() >= idle_ && threads_.size() < size_) MakeThread();
    if (threads_.empty()) return;
    tickets_.push_back(&group);
    ++group.tickets;
    work_.notify_one();
  }
}

void Executor::MakeThread() {
  try {
    threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // Those there are do the work.
  }
}

void Executor::RunFront(std::unique_lock<std::mutex>& lock, Group& group) {
  std::function<void()> task = std::move(group.queue.front());
  group.queue.pop_front();
  ++group.running;
  if (t_depth++ == 0) mostBusy_ = std::max(mostBusy_, ++busy_);
  lock.unlock();
  task();
  task = nullptr;  // what it holds goes before the group hears it ended
  lock.lock();
  if (--t_depth == 0) --busy_;
  --group.running;
  Refill(group);
  group.changed.notify_all();
}

void Executor::WaitUntil(std::unique_lock<std::mutex>& lock, Group& group, const std::function<bool()>& done) {
  while (!done()) {
    if (t_pool == this && !group.queue.empty() && group.running < group.limit) {
      RunFront(lock, group);
    } else {
      group.changed.wait(lock);
    }
  }
}

void Executor::Forget(Group& group) {
  tickets_.erase(std::remove(tickets_.begin(), tickets_.end(), &group), tickets_.end());
  group.tickets = 0;
}

void Executor::Work() {
  t_pool = this;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [this] { return stopping_ || !tickets_.empty(); });
    --idle_;
    if (tickets_.empty()) return;  // stopping, nothing owed
    Group& group = *tickets_.front();
    tickets_.pop_front();
    --group.tickets;
    // A waiter of the group may have run the task already.
    if (!group.queue.empty() && group.running < group.limit) {
      RunFront(lock, group);
    }
  }
}

TaskGroup::TaskGroup(std::size_t mostRunning, Executor& executor) : executor_(executor) {
  group_.limit = mostRunning == 0 ? executor.size() : mostRunning;
}

TaskGroup::~TaskGroup() {
  std::unique_lock<std::mutex> lock(executor_.mutex_);
  executor_.WaitUntil(lock, group_, [this] { return group_.queue.empty() && group_.running == 0; });
  executor_.Forget(group_);
}

void TaskGroup::Run(std::function<void()> task) {
  std::unique_lock<std::mutex> lock(executor_.mutex_);
  executor_.Add(lock, group_, std::move(task));
}

void TaskGroup::WaitUntil(const std::function<bool()>& done) {
  std::unique_lock<std::mutex> lock(executor_.mutex_);
  executor_.WaitUntil(lock, group_, done);
}

void TaskGroup::WaitUntilFewer(std::size_t count) {
  std::unique_lock<std::mutex> lock(executor_.mutex_);
  executor_.WaitUntil(lock, group_, [this, count] { return group_.queue.size() + group_.running < count; });
}
