#include "app/runtime/ManualExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tallyvane {
namespace {

using namespace std::chrono_literals;

// A loaded machine makes real threads slow, not silent: waiting for them may take far longer than
// the quiet limit as long as their work keeps arriving, and gives up only once nothing comes.
TEST(ManualExecutorTest, RunUntilGivesUpOnlyAfterAQuietStretch) {
  rt::ManualExecutor executor;
  constexpr int pieces = 40;
  std::atomic<int> ran = 0;
  std::thread poster([&] {
    for (int i = 0; i < pieces; ++i) {
      std::this_thread::sleep_for(50ms);
      executor.post([&ran] { ++ran; });
    }
  });
  // About two seconds of work in all, never more than 50 ms apart.
  EXPECT_TRUE(executor.runUntil([&] { return ran == pieces; }, 1s));
  poster.join();

  EXPECT_FALSE(executor.runUntil([] { return false; }, 50ms));
}

}  // namespace
}  // namespace tallyvane
