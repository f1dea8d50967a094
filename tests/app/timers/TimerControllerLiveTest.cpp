// The timer controller over real HTTP against the loopback timer service and its event stream.
#include <gtest/gtest.h>

#include "TimerControllerFixture.h"
#include "app/runtime/BlockingPool.h"
#include "net/LiveQelTransport.h"
#include "support/FakeTimerService.h"
#include "support/LoopbackServer.h"

namespace tallyvane {
namespace {

using testing::clientA;
using testing::projectA;
using testing::timerJson;
using testing::timerTwo;

TEST(TimerControllerLiveTest, ReadsStartsStopsAndFollowsTheEventStream) {
  LoopbackServer server;
  FakeTimerService service(server, "sid=abc", "ws-1");
  service.setChoices(
      Json::array({{{"id", clientA}, {"name", "Acme"}}}),
      Json::array(
          {{{"id", projectA}, {"clientId", clientA}, {"name", "Website"}, {"billingMode", "hourly"}}}));
  service.setSummary(Json{{"trackedSeconds", 1200}, {"earnings", Json::array()}});

  rt::ManualExecutor executor;
  testing::InMemoryPreferences preferences;
  rt::ThreadPool network("network", 2);
  auto timers = std::make_unique<TimerController>(
      executor, rt::Pools{&network, &network, &network, {}}, preferences,
      TallyvaneClient(server.origin(), std::make_shared<LiveQelTransport>()),
      [] { return std::string("UTC"); });
  rt::TaskScope scope(executor);
  const auto streams = [&] { return server.requests("/api/internal/timer/events").size(); };
  const auto reads = [&] { return server.requests("/api/internal/timer").size(); };

  timers->connectSession(TallyvaneSession{"sid=abc", "user-1"}, "ws-1");
  ASSERT_TRUE(executor.runUntil([&] {
    return timers->availability() == TimerController::Availability::ready && streams() == 1 && reads() >= 2 &&
           timers->todaySeconds() == 1200;
  })) << "the first read and the read the stream's \"ready\" asks for";

  // A start, then its follow-up read and the stream's change.
  std::optional<std::optional<std::string>> started;
  scope.spawn([&]() -> rt::Task<> {
    started.emplace(co_await timers->start(projectA, "Website", clientA, "Acme", true, "Fix"));
  });
  ASSERT_TRUE(executor.runUntil([&] { return started.has_value() && !timers->busy(); }));
  EXPECT_EQ(*started, std::nullopt);
  ASSERT_TRUE(timers->timer());
  EXPECT_EQ(timers->timer()->note, "Fix");
  EXPECT_EQ(service.performedMutations(), 1u);

  timers->stop();
  ASSERT_TRUE(executor.runUntil([&] { return !timers->busy(); }));
  EXPECT_FALSE(timers->timer());
  EXPECT_EQ(service.performedMutations(), 2u);

  // A timer started elsewhere arrives through a change event; keep-alives change nothing.
  service.sendKeepAlive();
  service.setActiveTimer(timerJson(timerTwo, projectA, 30));
  service.sendChange();
  ASSERT_TRUE(executor.runUntil([&] { return timers->timer().has_value(); }));
  EXPECT_EQ(timers->timer()->id, timerTwo);

  // The service closes the stream: the loop connects again a second later.
  service.finishStreams();
  ASSERT_TRUE(executor.runUntil([&] { return executor.armedCount() == 3; }))
      << "the poll, the minute tick and the loop's wait";
  executor.advance(std::chrono::seconds(1));
  EXPECT_TRUE(executor.runUntil([&] { return streams() == 2; }));

  timers->disconnectSession();
  timers.reset();
}

}  // namespace
}  // namespace tallyvane
