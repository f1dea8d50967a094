#include "app/runtime/Channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Cancelled.h"
#include "support/app/TaskRunner.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using rt::Task;
using testing::holds;
using testing::TaskRunner;

TEST(ChannelTest, ATaskReceivesEveryItemOfAReaderThreadInOrderThenTheEnd) {
  struct Case {
    const char* name;
    bool fails;
  };
  for (const Case& test : {Case{"ends", false}, Case{"fails", true}}) {
    SCOPED_TRACE(test.name);
    TaskRunner runner;
    std::vector<int> received;
    auto& outcome = runner.start([&]() -> Task<> {
      rt::Channel<int> channel;
      channel.startReader([fails = test.fails](rt::ChannelWriter<int> out, std::stop_token) {
        for (int i = 0; i < 1000; ++i)
          out.push(i);
        if (fails)
          throw std::runtime_error("connection lost");
      });
      while (std::optional<int> item = co_await channel.next())
        received.push_back(*item);
    });
    EXPECT_TRUE(runner.executor.runUntil([&] { return outcome.ended; }));
    ASSERT_EQ(received.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
      EXPECT_EQ(received[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(holds<std::runtime_error>(outcome.error), test.fails);
  }
}

// The consumer stops (cancelled, or destroyed with its owner): it ends at once and the reader
// thread is told to stop and joined with the channel.
TEST(ChannelTest, AStoppedConsumerEndsAtOnceAndStopsItsReader) {
  for (const bool destroyOwner : {false, true}) {
    SCOPED_TRACE(destroyOwner ? "owner destroyed" : "cancelled");
    auto runner = std::make_unique<TaskRunner>();
    std::atomic<bool> readerStopped = false;
    std::atomic<bool> readerWaiting = false;
    auto& outcome = runner->start([&]() -> Task<> {
      rt::Channel<std::string> channel;
      channel.startReader([&](rt::ChannelWriter<std::string>, std::stop_token stop) {
        readerWaiting = true;
        while (!stop.stop_requested())
          std::this_thread::sleep_for(1ms);
        readerStopped = true;
      });
      co_await channel.next();
    });
    EXPECT_TRUE(runner->executor.runUntil([&] { return readerWaiting.load(); }));
    if (destroyOwner) {
      runner.reset();
    } else {
      outcome.handle.cancel();
      EXPECT_TRUE(runner->executor.runUntil([&] { return outcome.ended; }));
      EXPECT_TRUE(holds<Cancelled>(outcome.error));
    }
    EXPECT_TRUE(readerStopped);  // the channel joined its reader
  }
}

TEST(ChannelTest, AWriterOutlivingTheChannelIsHarmless) {
  std::optional<rt::ChannelWriter<int>> writer;
  {
    TaskRunner runner;
    runner.start([&]() -> Task<> {
      rt::Channel<int> channel;
      writer.emplace(channel.writer());
      co_await channel.next();
    });
    runner.executor.runUntilIdle();
  }
  EXPECT_TRUE(writer->stopToken().stop_requested());
  EXPECT_FALSE(writer->push(1));
  writer->close();
}

}  // namespace
}  // namespace tallyvane
