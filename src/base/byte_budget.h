// Bytes in flight, counted in one place. Every bound on what work running at
// the same time may hold (the pixels image conversions decode, the converted
// PDFs a merging batch keeps in memory, the sources a merge has read and not
// yet taken over) is a ByteBudget: a limit, the bytes held against it and
// the tickets that hold them, each handing its share back when destroyed.
// (A deflate stream bounds its segments in flight by their count, each of a
// fixed size; the body of a merged file grows on one thread only, which
// moves it to a scratch file past its bound.)
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class ByteBudget {
 public:
  // A share of the budget, handed back when the ticket is destroyed or
  // reassigned. An empty ticket holds nothing.
  class Ticket {
   public:
    Ticket() = default;
    Ticket(Ticket&& other) noexcept;
    Ticket& operator=(Ticket&& other) noexcept;
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket();

    std::uint64_t bytes() const { return bytes_; }
    explicit operator bool() const { return budget_ != nullptr; }

   private:
    friend class ByteBudget;
    Ticket(ByteBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
    void Release();

    ByteBudget* budget_ = nullptr;
    std::uint64_t bytes_ = 0;
  };

  explicit ByteBudget(std::uint64_t limit) : limit_(limit) {}
  ByteBudget(const ByteBudget&) = delete;
  ByteBudget& operator=(const ByteBudget&) = delete;

  // Blocks until `bytes` fit beside what is held, in the order the requests
  // came; a request larger than the whole budget waits until nothing else is
  // held and then goes alone, so that any one piece of work still runs. The
  // caller must hold no other ticket of this budget while it waits.
  Ticket Acquire(std::uint64_t bytes);

  // What a request that does not fit gets from TryAcquire when nothing at
  // all is held.
  enum class Alone { Refused, Admitted };
  // Without waiting: a ticket when `bytes` fit beside what is held (or,
  // with Alone::Admitted, when nothing is held) and no request waits; an
  // empty one otherwise.
  Ticket TryAcquire(std::uint64_t bytes, Alone alone);

  // Another limit for the requests to come and those waiting.
  void SetLimit(std::uint64_t limit);

  std::uint64_t held() const;
  // Requests not yet admitted.
  std::uint64_t waiting() const;

 private:
  bool Fits(std::uint64_t bytes) const { return held_ <= limit_ && bytes <= limit_ - held_; }
  Ticket Admit(std::uint64_t bytes);
  void Release(std::uint64_t bytes);

  std::uint64_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t held_ = 0;
  std::uint64_t holders_ = 0;
  std::uint64_t nextTurn_ = 0;    // handed to the next request that waits
  std::uint64_t servedTurn_ = 0;  // the request whose turn it is
};
