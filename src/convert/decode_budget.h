// The bytes of decoded pixels that image conversions hold at once. A redrawn
// image needs its decoded pixels, the canvas drawn from them and the
// palette indices of the canvas all at the same time; the pixel budget lets
// one image need a couple of gigabytes of that, and several workers on
// several large scans would multiply it. Each conversion that decodes asks
// for its share first and waits while others hold the budget.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// What the process's conversions may hold at once: beyond it they wait.
// Eight large scans at once: unbounded 7.3 GB at the peak; at 1 GiB 3.0 GB
// but twice the time of 2 GiB, which peaked at 3.3 GB (the bytes read before
// a conversion asks are not counted).
inline constexpr std::uint64_t kDecodeBudgetBytes = std::uint64_t{2} << 30;

// Bytes a redrawn pixel takes at the height of its conversion: up to 4 for
// the decoded image (the widest form a decoder hands out), 3 for the RGB
// canvas, 1 for the palette indices looked up while the canvas is read.
inline constexpr std::uint64_t kDecodedBytesPerPixel = 8;

class DecodeBudget {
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
    friend class DecodeBudget;
    Ticket(DecodeBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
    void Release();

    DecodeBudget* budget_ = nullptr;
    std::uint64_t bytes_ = 0;
  };

  explicit DecodeBudget(std::uint64_t limit) : limit_(limit) {}
  DecodeBudget(const DecodeBudget&) = delete;
  DecodeBudget& operator=(const DecodeBudget&) = delete;

  // Blocks until `bytes` fit beside what is held, in the order the requests
  // came; a request larger than the whole budget waits until nothing else is
  // held and then goes alone, so that any image the pixel budget allows
  // still converts. The caller must hold no other ticket while it waits.
  Ticket Acquire(std::uint64_t bytes);

  // Another limit for the requests to come and those waiting (tests make
  // the process's budget small enough for small images to meet it).
  void SetLimit(std::uint64_t limit);

  std::uint64_t held() const;
  // Requests not yet admitted.
  std::uint64_t waiting() const;

 private:
  void Release(std::uint64_t bytes);

  std::uint64_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t held_ = 0;
  std::uint64_t holders_ = 0;
  std::uint64_t nextTurn_ = 0;   // handed to the next request
  std::uint64_t servedTurn_ = 0; // the request whose turn it is
};

// The one budget every image conversion of the process shares.
DecodeBudget& ProcessDecodeBudget();

// The share of a redraw of `width` x `height` pixels.
inline std::uint64_t DecodedBytesOf(std::uint64_t width, std::uint64_t height) {
  return width * height * kDecodedBytesPerPixel;
}
