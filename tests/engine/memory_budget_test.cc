#include "engine/memory_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tarvo {
namespace {

// Blocks until `n` callers wait in reserve: the state a test goes on from.
void until_waiting(const MemoryBudget& budget, int n) {
  while (budget.waiting() != n) std::this_thread::yield();
}

// Two large files at once would pass the budget: the second starts only
// when the first gives its share back, never beside it.
TEST(MemoryBudget, ALargeReservationWaitsForRoom) {
  MemoryBudget budget(100);
  std::atomic<bool> got{false};
  MemoryBudget::Hold first = budget.reserve(60);
  std::thread second([&] {
    MemoryBudget::Hold h = budget.reserve(60);
    got = true;
  });
  until_waiting(budget, 1);
  EXPECT_FALSE(got);
  EXPECT_EQ(budget.held(), 60u);
  first = MemoryBudget::Hold();  // gives the 60 back
  second.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(budget.held(), 0u);
}

// Small files share the budget without waiting, and a picture larger than
// the whole budget still runs, alone, instead of waiting for ever.
TEST(MemoryBudget, SmallOnesShareAndAnOversizedOneRunsAlone) {
  MemoryBudget budget(100);
  {
    MemoryBudget::Hold a = budget.reserve(40);
    MemoryBudget::Hold b = budget.reserve(40);
    EXPECT_EQ(budget.held(), 80u);
  }
  EXPECT_EQ(budget.held(), 0u);
  MemoryBudget::Hold huge = budget.reserve(500);
  EXPECT_EQ(budget.held(), 500u);
  std::thread small([&] { MemoryBudget::Hold h = budget.reserve(1); });
  until_waiting(budget, 1);
  huge = MemoryBudget::Hold();
  small.join();
  EXPECT_EQ(budget.held(), 0u);
}

}  // namespace
}  // namespace tarvo
