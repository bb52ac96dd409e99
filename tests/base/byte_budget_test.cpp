// The budget's requests that do not wait: what fits is admitted, what does
// not is refused at once, one larger than the whole budget goes alone only
// where the caller allows it, and none passes a request standing in line.
// (Waiting requests: tests/convert/decode_budget_test.cpp.)
#include "base/byte_budget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

TEST(ByteBudget, TryAcquireAdmitsWhatFitsAndAloneOnlyWhenAllowed) {
  using Alone = ByteBudget::Alone;
  const struct {
    const char* what;
    std::uint64_t held;  // by a ticket taken first; 0: none
    std::uint64_t asked;
    Alone alone;
    bool admitted;
  } cases[] = {
      {"fits beside what is held", 60, 40, Alone::Refused, true},
      {"one byte too many", 60, 41, Alone::Refused, false},
      {"too large beside another, even where alone is allowed", 60, 41, Alone::Admitted, false},
      {"larger than the budget with nothing held, refused", 0, 101, Alone::Refused, false},
      {"larger than the budget with nothing held, alone", 0, 101, Alone::Admitted, true},
      {"nothing asked of a full budget", 100, 0, Alone::Refused, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ByteBudget budget(100);
    ByteBudget::Ticket first;
    if (c.held) first = budget.TryAcquire(c.held, Alone::Refused);
    ASSERT_EQ(static_cast<bool>(first), c.held != 0);
    ByteBudget::Ticket second = budget.TryAcquire(c.asked, c.alone);
    EXPECT_EQ(static_cast<bool>(second), c.admitted);
    EXPECT_EQ(budget.held(), c.held + (c.admitted ? c.asked : 0));
    first = ByteBudget::Ticket();
    second = ByteBudget::Ticket();
    EXPECT_EQ(budget.held(), 0u);
  }
}

TEST(ByteBudget, TryAcquireNeverPassesARequestThatWaits) {
  ByteBudget budget(100);
  ByteBudget::Ticket held = budget.TryAcquire(90, ByteBudget::Alone::Refused);
  ASSERT_TRUE(held);
  std::promise<void> release;
  std::thread waiter([&] {
    ByteBudget::Ticket ticket = budget.Acquire(50);
    release.get_future().wait();
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (budget.waiting() != 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(budget.waiting(), 1u);
  // Would fit beside the 90, but the 50 came first.
  EXPECT_FALSE(budget.TryAcquire(10, ByteBudget::Alone::Refused));
  held = ByteBudget::Ticket();
  while (budget.waiting() != 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(budget.held(), 50u);
  EXPECT_TRUE(budget.TryAcquire(50, ByteBudget::Alone::Refused));
  release.set_value();
  waiter.join();
  EXPECT_EQ(budget.held(), 0u);
}

}  // namespace
