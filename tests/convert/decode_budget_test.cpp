// The decode budget with real threads: who is admitted at once, who waits and
// in what order, the one request always let through, and the release of
// every share. A wait that never ends fails on a guard's timeout instead of
// hanging; nothing here sleeps to decide an outcome.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "convert/decode_budget.h"

namespace {

constexpr auto kGuard = std::chrono::seconds(20);

// A request made on a thread of its own; its ticket stays there until
// Release.
class Requester {
 public:
  Requester(DecodeBudget& budget, std::uint64_t bytes)
      : admitted_(admittedPromise_.get_future()), thread_([this, &budget, bytes] {
          DecodeBudget::Ticket ticket = budget.Acquire(bytes);
          admittedPromise_.set_value();
          release_.get_future().wait();
        }) {}
  ~Requester() {
    Release();
    thread_.join();
  }
  bool Admitted() { return admitted_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  bool AdmittedWithinGuard() { return admitted_.wait_for(kGuard) == std::future_status::ready; }
  void Release() {
    if (!released_) release_.set_value();
    released_ = true;
  }

 private:
  std::promise<void> admittedPromise_;
  std::future<void> admitted_;
  std::promise<void> release_;
  bool released_ = false;
  std::thread thread_;
};

// Until `count` requests stand in line (false when the guard runs out).
bool WaitForWaiting(const DecodeBudget& budget, std::uint64_t count) {
  const auto deadline = std::chrono::steady_clock::now() + kGuard;
  while (budget.waiting() != count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(DecodeBudget, AdmitsWhatFitsAndKeepsTheRestWaitingUntilReleased) {
  DecodeBudget budget(100);
  {
    DecodeBudget::Ticket first = budget.Acquire(60);
    DecodeBudget::Ticket second = budget.Acquire(40);  // exactly fills it
    EXPECT_EQ(budget.held(), 100u);
    Requester third(budget, 1);
    ASSERT_TRUE(WaitForWaiting(budget, 1));
    EXPECT_FALSE(third.Admitted());
    first = DecodeBudget::Ticket();  // a reassigned ticket gives its share back
    EXPECT_TRUE(third.AdmittedWithinGuard());
    EXPECT_EQ(budget.held(), 41u);
  }
  EXPECT_EQ(budget.held(), 0u);
  EXPECT_EQ(budget.waiting(), 0u);
}

TEST(DecodeBudget, OneRequestLargerThanTheWholeBudgetGoesAloneAndOthersWaitForIt) {
  DecodeBudget budget(100);
  {
    Requester small(budget, 10);
    ASSERT_TRUE(small.AdmittedWithinGuard());
    Requester huge(budget, 1000);
    ASSERT_TRUE(WaitForWaiting(budget, 1));
    EXPECT_FALSE(huge.Admitted());  // not beside anything
    small.Release();
    ASSERT_TRUE(huge.AdmittedWithinGuard());
    Requester after(budget, 1);
    ASSERT_TRUE(WaitForWaiting(budget, 1));
    EXPECT_FALSE(after.Admitted());
    huge.Release();
    EXPECT_TRUE(after.AdmittedWithinGuard());
  }
  EXPECT_EQ(budget.held(), 0u);
}

TEST(DecodeBudget, RequestsAreAdmittedInTheOrderTheyCame) {
  DecodeBudget budget(100);
  DecodeBudget::Ticket held = budget.Acquire(60);
  Requester large(budget, 50);
  ASSERT_TRUE(WaitForWaiting(budget, 1));
  // Would fit beside what is held, but comes after one that does not.
  Requester small(budget, 10);
  ASSERT_TRUE(WaitForWaiting(budget, 2));
  EXPECT_FALSE(small.Admitted());
  EXPECT_FALSE(large.Admitted());
  held = DecodeBudget::Ticket();
  EXPECT_TRUE(large.AdmittedWithinGuard());
  EXPECT_TRUE(small.AdmittedWithinGuard());
  EXPECT_EQ(budget.held(), 60u);
}

TEST(DecodeBudget, ATicketMovedAlongGivesItsShareBackOnce) {
  DecodeBudget budget(100);
  {
    DecodeBudget::Ticket a = budget.Acquire(30);
    DecodeBudget::Ticket b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.bytes(), 30u);
    DecodeBudget::Ticket c = budget.Acquire(20);
    c = std::move(b);  // c's 20 go back, b's 30 move over
    EXPECT_EQ(budget.held(), 30u);
    a = DecodeBudget::Ticket();
    EXPECT_EQ(budget.held(), 30u);
  }
  EXPECT_EQ(budget.held(), 0u);
}

TEST(DecodeBudget, ManyThreadsNeverHoldMoreThanTheBudgetBesideAnother) {
  constexpr std::uint64_t kLimit = 1000;
  DecodeBudget budget(kLimit);
  std::atomic<std::uint64_t> inHand{0};
  std::atomic<int> holders{0};
  std::atomic<bool> overrun{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t));
      for (int i = 0; i < 300; ++i) {
        // Now and then one larger than the whole budget.
        const std::uint64_t bytes = random() % 50 == 0 ? kLimit * 2 : random() % 400;
        DecodeBudget::Ticket ticket = budget.Acquire(bytes);
        const int others = holders.fetch_add(1);
        const std::uint64_t total = inHand.fetch_add(bytes) + bytes;
        if (others > 0 && total > kLimit) overrun = true;
        std::this_thread::yield();
        inHand.fetch_sub(bytes);
        holders.fetch_sub(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(overrun);
  EXPECT_EQ(budget.held(), 0u);
  EXPECT_EQ(budget.waiting(), 0u);
}

}  // namespace
