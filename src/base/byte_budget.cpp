#include "base/byte_budget.h"

#include <utility>

ByteBudget::Ticket::Ticket(Ticket&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

ByteBudget::Ticket& ByteBudget::Ticket::operator=(Ticket&& other) noexcept {
  if (this != &other) {
    Release();
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

ByteBudget::Ticket::~Ticket() { Release(); }

void ByteBudget::Ticket::Release() {
  if (budget_) budget_->Release(bytes_);
  budget_ = nullptr;
  bytes_ = 0;
}

ByteBudget::Ticket ByteBudget::Acquire(std::uint64_t bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  // First come, first served: a large request is not passed for ever by
  // small ones that keep fitting beside the others.
  const std::uint64_t turn = nextTurn_++;
  changed_.wait(lock, [&] { return turn == servedTurn_ && (holders_ == 0 || Fits(bytes)); });
  ++servedTurn_;
  Ticket ticket = Admit(bytes);
  lock.unlock();
  // The next in line may fit as well.
  changed_.notify_all();
  return ticket;
}

ByteBudget::Ticket ByteBudget::TryAcquire(std::uint64_t bytes, Alone alone) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (nextTurn_ != servedTurn_) return Ticket();
  if (!Fits(bytes) && !(alone == Alone::Admitted && holders_ == 0)) return Ticket();
  return Admit(bytes);
}

ByteBudget::Ticket ByteBudget::Admit(std::uint64_t bytes) {
  held_ += bytes;
  ++holders_;
  return Ticket(this, bytes);
}

void ByteBudget::SetLimit(std::uint64_t limit) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    limit_ = limit;
  }
  changed_.notify_all();
}

std::uint64_t ByteBudget::held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

std::uint64_t ByteBudget::waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return nextTurn_ - servedTurn_;
}

void ByteBudget::Release(std::uint64_t bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ -= bytes;
    --holders_;
  }
  changed_.notify_all();
}
