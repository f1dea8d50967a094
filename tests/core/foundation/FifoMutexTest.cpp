#include "foundation/FifoMutex.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(FifoMutexTest, LetsWaitingCallersInInTheOrderTheyArrived) {
  FifoMutex mutex;
  std::mutex orderGuard;
  std::vector<int> order;
  mutex.lock();
  std::vector<std::jthread> callers;
  for (int i = 0; i < 5; ++i) {
    callers.emplace_back([&, i] {
      const std::lock_guard lock(mutex);
      const std::lock_guard guard(orderGuard);
      order.push_back(i);
    });
    while (mutex.queued() < static_cast<std::uint64_t>(i + 2)) {  // wait until caller i is queued
      std::this_thread::yield();
    }
  }
  mutex.unlock();
  callers.clear();
  EXPECT_EQ(order, (std::vector{0, 1, 2, 3, 4}));
  EXPECT_EQ(mutex.queued(), 0u);
}

}  // namespace
}  // namespace tallyvane
