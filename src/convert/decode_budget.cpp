/*
 * Admits byte requests against a shared limit, one at a time in arrival order, under one mutex and
 * condition variable. Acquire draws a turn, waits for it and for room, then returns a move-only
 * Ticket whose destruction gives the bytes back and wakes the waiters.
 */
#include "convert/decode_budget.h"

#include <utility>

// The source is emptied, so the same bytes are never given back twice.
DecodeBudget::Ticket::Ticket(Ticket&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

DecodeBudget::Ticket& DecodeBudget::Ticket::operator=(Ticket&& other) noexcept {
  if (this != &other) {
    Release();
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

DecodeBudget::Ticket::~Ticket() { Release(); }

void DecodeBudget::Ticket::Release() {
  if (budget_) budget_->Release(bytes_);
  budget_ = nullptr;
  bytes_ = 0;
}

DecodeBudget::Ticket DecodeBudget::Acquire(std::uint64_t bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  // First come, first served: a large request is not passed for ever by
  // small ones that keep fitting beside the others.
  const std::uint64_t turn = nextTurn_++;
  changed_.wait(lock, [&] {
    // `held_ <= limit_` comes first because SetLimit can drop the limit below what is held, and
    // the unsigned subtraction would then wrap. With a limit of 100 and 60 held, 40 more pass and
    // 41 wait.
    return turn == servedTurn_ && (holders_ == 0 || (held_ <= limit_ && bytes <= limit_ - held_));
  });
  ++servedTurn_;
  held_ += bytes;
  ++holders_;
  lock.unlock();
  // The next in line may fit as well.
  changed_.notify_all();
  return Ticket(this, bytes);
}

void DecodeBudget::SetLimit(std::uint64_t limit) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    limit_ = limit;
  }
  changed_.notify_all();
}

std::uint64_t DecodeBudget::held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

std::uint64_t DecodeBudget::waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return nextTurn_ - servedTurn_;
}

void DecodeBudget::Release(std::uint64_t bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ -= bytes;
    --holders_;
  }
  // Only the waiter whose turn it is can proceed, and notify_one might wake another.
  changed_.notify_all();
}

DecodeBudget& ProcessDecodeBudget() {
  static DecodeBudget budget(kDecodeBudgetBytes);
  return budget;
}
