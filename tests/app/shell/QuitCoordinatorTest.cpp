#include "app/shell/QuitCoordinator.h"

#include <gtest/gtest.h>

#include <functional>

namespace tallyvane {
namespace {

TEST(QuitCoordinatorTest, EndsTheLoopOnlyAfterTheShutdownFinishedAndIgnoresASecondRequest) {
  int exits = 0;
  int shutdowns = 0;
  std::function<void()> finishShutdown;
  QuitCoordinator quit([&] { ++exits; });
  quit.setShutdown([&](std::function<void()> done) {
    ++shutdowns;
    finishShutdown = std::move(done);
  });

  quit.requestQuit();
  EXPECT_TRUE(quit.isQuitting());
  EXPECT_EQ(exits, 0);
  quit.requestQuit();  // a second request while the first is pending
  EXPECT_EQ(shutdowns, 1);

  finishShutdown();
  EXPECT_EQ(exits, 1);
  finishShutdown();  // a shutdown that reports twice still ends the loop once
  EXPECT_EQ(exits, 1);
}

TEST(QuitCoordinatorTest, QuitsAtOnceWithoutAShutdown) {
  int exits = 0;
  QuitCoordinator quit([&] { ++exits; });
  quit.requestQuit();
  EXPECT_EQ(exits, 1);
}

}  // namespace
}  // namespace tallyvane
