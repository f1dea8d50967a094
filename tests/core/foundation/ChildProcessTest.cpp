#include "foundation/ChildProcess.h"

#include <gtest/gtest.h>

#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "foundation/Cancelled.h"

namespace tallyvane {
namespace {

TEST(ChildProcessTest, HandsEachArgumentOverAsItIsAndGivesTheExitStatusAndOutput) {
  // A shell would run the second command and expand the variable; the child sees the words.
  const std::optional<ChildProcess::Result> echoed =
      ChildProcess::run("/bin/echo", {"a b", "; touch /tmp/never", "$HOME"}, 1024);
  ASSERT_TRUE(echoed);
  EXPECT_EQ(*echoed, (ChildProcess::Result{0, "a b ; touch /tmp/never $HOME\n", false}));

  const std::optional<ChildProcess::Result> failed =
      ChildProcess::run("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}, 1024);
  ASSERT_TRUE(failed);
  EXPECT_EQ(*failed, (ChildProcess::Result{3, "out\n", false})) << "standard error is not output";

  EXPECT_EQ(ChildProcess::run("/nonexistent/program", {}, 1024), std::nullopt);
  EXPECT_EQ(ChildProcess::run("echo", {"looked up on PATH"}, 1024), std::nullopt);
}

TEST(ChildProcessTest, EndsAChildThatWritesTooMuchOrIsStopped) {
  const std::optional<ChildProcess::Result> endless = ChildProcess::run("/usr/bin/yes", {}, 10'000);
  ASSERT_TRUE(endless);
  EXPECT_TRUE(endless->outputTooLong);
  EXPECT_EQ(endless->exitStatus, -1);
  EXPECT_LE(endless->output.size(), 10'000u);

  std::stop_source stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.request_stop();
  });
  EXPECT_THROW(ChildProcess::run("/bin/sleep", {"600"}, 1024, stop.get_token()), Cancelled);
  stopper.join();
}

}  // namespace
}  // namespace tallyvane
