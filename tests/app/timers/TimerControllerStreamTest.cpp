// The timer controller's event-stream loop and the system events that pause it, with a scripted
// stream per connection. The stream is read on a thread of its own, so the tests wait for its
// posts with ManualExecutor::runUntil while virtual time stands still.
#include <gtest/gtest.h>

#include "TimerControllerFixture.h"
#include "foundation/NetworkError.h"
#include "net/LineStream.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using testing::activeAnswer;
using testing::activePath;
using testing::refusal;

constexpr char eventsPath[] = "/api/internal/timer/events";

// One connection of the event stream, as the service answers it.
struct Connection {
  enum class End { close, fail, hang };
  int status = 200;  // another status refuses the stream
  std::optional<std::string> retryAfter;
  std::vector<std::string> events;  // "ready", "change"
  End end = End::hang;
  bool unreachable = false;
};

Connection unreachable() {
  Connection connection;
  connection.unreachable = true;
  return connection;
}
Connection refused(int status, std::optional<std::string> retryAfter = std::nullopt) {
  Connection connection;
  connection.status = status;
  connection.retryAfter = std::move(retryAfter);
  return connection;
}
Connection stream(std::vector<std::string> events, Connection::End end) {
  Connection connection;
  connection.events = std::move(events);
  connection.end = end;
  return connection;
}

// Answers the event stream from a script, one entry per connection (the last one repeats), and
// notes the monotonic time of every connection; everything else goes to the fixture's transport.
class ScriptedStream final : public QelTransport {
 public:
  ScriptedStream(std::shared_ptr<QelTransport> inner, const rt::Executor& executor)
      : inner_(std::move(inner)), executor_(&executor) {}

  void script(std::vector<Connection> connections) {
    const std::lock_guard lock(mutex_);
    script_.assign(connections.begin(), connections.end());
  }
  std::vector<double> times() const {
    const std::lock_guard lock(mutex_);
    return times_;
  }
  std::size_t connections() const { return times().size(); }

  HttpResponse send(const HttpRequest& request, std::stop_token stop) const override {
    return inner_->send(request, stop);
  }

  HttpLines lines(const HttpRequest& request, std::stop_token stop) const override {
    if (testing::TimerControllerFixture::pathOf(request) != eventsPath)
      return inner_->lines(request, stop);
    Connection connection;
    {
      const std::lock_guard lock(mutex_);
      times_.push_back(std::chrono::duration<double>(executor_->now(rt::Clock::monotonic)).count());
      connection = script_.front();
      if (script_.size() > 1)
        script_.pop_front();
    }
    if (connection.unreachable)
      throw NetworkError(NetworkError::Code::cannotConnectToHost);
    HttpResponse head = refusal(connection.status, "RATE_LIMITED", connection.retryAfter);
    head.url = request.url;
    if (connection.status != 200) {
      std::vector<std::string> body{head.body};
      head.body.clear();
      return HttpLines{head, LineStream::fromLines(std::move(body))};
    }
    head.body.clear();
    std::vector<std::string> lines;
    for (const std::string& name : connection.events) {
      lines.push_back("event: " + name);
      lines.push_back("data: {}");
      lines.push_back("");
    }
    switch (connection.end) {
      case Connection::End::close:
        return HttpLines{head, LineStream::fromLines(std::move(lines))};
      case Connection::End::fail:
        return HttpLines{
            head, LineStream::fromLines(std::move(lines), std::make_exception_ptr(NetworkError(
                                                              NetworkError::Code::networkConnectionLost)))};
      case Connection::End::hang:
        break;
    }
    auto channel = std::make_shared<LineStream::Channel>();
    for (std::string& line : lines)
      channel->yield(std::move(line));
    return HttpLines{head, LineStream(channel, [] {})};
  }

 private:
  std::shared_ptr<QelTransport> inner_;
  const rt::Executor* executor_;
  mutable std::mutex mutex_;
  mutable std::deque<Connection> script_;
  mutable std::vector<double> times_;
};

struct StreamFixture : testing::TimerControllerFixture {
  StreamFixture() { wire = scripted; }

  // Connects with the stream answered by `connections`; the reads stay held in the pool.
  TimerController& listening(std::vector<Connection> connections) {
    scripted->script(std::move(connections));
    TimerController& timers = make();
    timers.connectSession(session, "ws-1");
    return timers;
  }

  // Waits until `count` connections were made and the loop, done with the last, waits again: then
  // only the poll's sleep and the loop's delay are armed.
  bool waitingAfter(std::size_t count) {
    return executor.runUntil([&] { return scripted->connections() == count && executor.armedCount() == 2; });
  }

  // The connection times from the first, in seconds.
  std::vector<double> offsets() const {
    std::vector<double> times = scripted->times();
    const double first = times.front();
    for (double& time : times)
      time -= first;
    return times;
  }

  std::size_t activeReads() const { return requestsTo(activePath).size(); }

  std::shared_ptr<ScriptedStream> scripted = std::make_shared<ScriptedStream>(transport, executor);
};

class TimerControllerStreamTest : public ::testing::Test, public StreamFixture {};

TEST_F(TimerControllerStreamTest, AnUnreachableServiceIsTriedWithDoublingWaitsUpToAMinute) {
  listening({unreachable()});
  const std::vector<double> gaps = {2, 4, 8, 16, 32, 60};
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    ASSERT_TRUE(waitingAfter(i + 1)) << "connection " << i + 1;
    executor.advance(std::chrono::duration_cast<rt::Duration>(std::chrono::duration<double>(gaps[i])));
  }
  ASSERT_TRUE(executor.runUntil([&] { return scripted->connections() == 7; }));
  EXPECT_EQ(offsets(), (std::vector<double>{0, 2, 6, 14, 30, 62, 122}));
}

TEST_F(TimerControllerStreamTest, AStreamThatWasReadyReconnectsAfterASecondAndKeepsTheAttempt) {
  listening({stream({"ready"}, Connection::End::close), stream({"ready", "change"}, Connection::End::fail),
             unreachable()});
  const std::vector<double> gaps = {1, 1, 2, 4};
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    ASSERT_TRUE(waitingAfter(i + 1)) << "connection " << i + 1;
    executor.advance(std::chrono::duration_cast<rt::Duration>(std::chrono::duration<double>(gaps[i])));
  }
  ASSERT_TRUE(executor.runUntil([&] { return scripted->connections() == 5; }));
  EXPECT_EQ(offsets(), (std::vector<double>{0, 1, 2, 4, 8}));
}

TEST_F(TimerControllerStreamTest, TheWaitsRunOnTheMonotonicClock) {
  listening({unreachable()});
  ASSERT_TRUE(waitingAfter(1));
  // Neither a clock change nor the time the machine slept shortens the wait.
  executor.setWallTime(executor.now(rt::Clock::wall) + 1h);
  executor.suspendFor(1h);
  executor.advance(2s);
  ASSERT_TRUE(waitingAfter(2));
  EXPECT_EQ(offsets(), (std::vector<double>{0, 2}));
}

TEST_F(TimerControllerStreamTest, ARefusedStreamWaitsByItsStatus) {
  struct Case {
    Connection first;
    double wait;
  };
  const std::vector<Case> cases = {
      {refused(429, "30"), 60}, {refused(429, "120"), 120}, {refused(429), 60},
      {refused(404), 300},      {refused(401), 60},         {refused(403), 60},
  };
  for (const Case& c : cases) {
    StreamFixture fixture;
    fixture.listening({c.first, stream({}, Connection::End::hang)});
    ASSERT_TRUE(fixture.waitingAfter(1)) << c.wait;
    fixture.executor.advance(std::chrono::duration_cast<rt::Duration>(std::chrono::duration<double>(c.wait)));
    ASSERT_TRUE(fixture.executor.runUntil([&] { return fixture.scripted->connections() == 2; })) << c.wait;
    EXPECT_EQ(fixture.offsets().back(), c.wait) << c.first.status;
  }
}

// A wait of centuries does not fit in a duration; held to the longest wait, it still waits
// instead of wrapping round to none and reconnecting at once, again and again.
TEST_F(TimerControllerStreamTest, AnAbsurdRetryAfterWaitsInsteadOfSpinning) {
  for (const char* retryAfter : {"99999999999", "Fri, 31 Dec 9999 23:59:59 GMT"}) {
    SCOPED_TRACE(retryAfter);
    StreamFixture fixture;
    fixture.listening({refused(429, retryAfter), stream({}, Connection::End::hang)});
    ASSERT_TRUE(fixture.waitingAfter(1));
    fixture.executor.advance(std::chrono::hours(24));
    EXPECT_FALSE(fixture.executor.runUntil([&] { return fixture.scripted->connections() > 1; }, 200ms));
  }
}

TEST_F(TimerControllerStreamTest, TheLoopEndsWhenAReadMovedTheControllerToReconnect) {
  on(activePath, [](const HttpRequest&) { return refusal(401, "AUTHENTICATION_REQUIRED"); });
  TimerController& timers = listening({refused(401)});
  settle();
  EXPECT_EQ(timers.availability(), TimerController::Availability::reconnect);
  ASSERT_TRUE(waitingAfter(1));
  executor.advance(60s);
  EXPECT_EQ(executor.armedCount(), 1u) << "only the poll's sleep is left";
  EXPECT_FALSE(executor.runUntil([&] { return scripted->connections() > 1; }, 200ms));
}

TEST_F(TimerControllerStreamTest, SleepAndScreenSleepStopReadingUntilBothEnd) {
  TimerController& timers = listening({stream({}, Connection::End::hang)});
  settle();
  ASSERT_TRUE(executor.runUntil([&] { return scripted->connections() == 1; }));
  const std::size_t reads = activeReads();

  timers.willSleep();
  timers.screensDidSleep();
  executor.runUntilIdle();
  timers.didWake();
  executor.runUntilIdle();
  EXPECT_EQ(executor.armedCount(), 0u) << "no poll and no stream";
  executor.advance(120s);
  settle();
  EXPECT_EQ(activeReads(), reads);
  EXPECT_EQ(scripted->connections(), 1u);

  timers.screensDidWake();
  ASSERT_TRUE(executor.runUntil([&] {
    network.runAll();
    return scripted->connections() == 2 && activeReads() == reads + 1;
  })) << "a full read at once and a new stream";

  // A wake without a sleep before it restarts reading all the same.
  timers.didWake();
  ASSERT_TRUE(executor.runUntil([&] {
    network.runAll();
    return scripted->connections() == 3 && activeReads() == reads + 2;
  }));

  // A pause reason does not hold back the read of an opened menu.
  timers.sessionDidResignActive();
  executor.advance(20s);
  timers.menuDidBeginTracking();
  settle();
  EXPECT_EQ(activeReads(), reads + 3);
}

TEST_F(TimerControllerStreamTest, TheNetworkComingBackRestartsReadingUnlessTheStreamIsLive) {
  TimerController& timers = listening({unreachable()});
  ASSERT_TRUE(waitingAfter(1));
  timers.networkPathChanged(false);
  timers.networkPathChanged(false);
  executor.runUntilIdle();
  EXPECT_EQ(scripted->connections(), 1u);
  timers.networkPathChanged(true);
  ASSERT_TRUE(executor.runUntil([&] { return scripted->connections() == 2; }));
  EXPECT_EQ(offsets(), (std::vector<double>{0, 0})) << "at once, not after the stream's wait";

  ASSERT_TRUE(waitingAfter(2));
  settle();
  const std::size_t before = activeReads();
  scripted->script({stream({"ready"}, Connection::End::hang)});
  executor.advance(2s);
  ASSERT_TRUE(executor.runUntil([&] {
    network.runAll();
    return scripted->connections() == 3 && activeReads() > before;
  })) << "the read that \"ready\" asks for shows the stream is live";
  timers.networkPathChanged(false);
  timers.networkPathChanged(true);
  executor.runUntilIdle();
  EXPECT_FALSE(executor.runUntil([&] { return scripted->connections() > 3; }, 200ms))
      << "live: nothing happens";
}

TEST_F(TimerControllerStreamTest, ThePollReadsEveryThirtySecondsOnlyWhileTheStreamIsNotLive) {
  {
    StreamFixture down;
    down.listening({refused(404)});
    down.settle();
    ASSERT_TRUE(down.waitingAfter(1));
    const std::size_t reads = down.activeReads();
    down.executor.advance(29s);
    down.settle();
    EXPECT_EQ(down.activeReads(), reads);
    down.executor.advance(1s);
    down.settle();
    EXPECT_EQ(down.activeReads(), reads + 1) << "a partial read at 30 s";
  }
  listening({stream({"ready"}, Connection::End::hang)});
  ASSERT_TRUE(executor.runUntil([&] {
    network.runAll();
    return scripted->connections() == 1 && activeReads() >= 2;
  }));
  settle();
  const std::size_t reads = activeReads();
  executor.advance(95s);
  settle();
  EXPECT_EQ(activeReads(), reads) << "a live stream lets the poll rest";
}

TEST_F(TimerControllerStreamTest, CancellationEndsTheLoopAtOnce) {
  {
    StreamFixture midWait;
    TimerController& timers = midWait.listening({refused(404)});
    ASSERT_TRUE(midWait.waitingAfter(1));
    timers.disconnectSession();
    midWait.executor.runUntilIdle();
    EXPECT_EQ(midWait.executor.armedCount(), 0u) << "the wait ends at once";
    midWait.executor.advance(600s);
    EXPECT_EQ(midWait.scripted->connections(), 1u);
  }
  StreamFixture midStream;
  TimerController& timers = midStream.listening({stream({"ready"}, Connection::End::hang)});
  ASSERT_TRUE(midStream.executor.runUntil([&] {
    midStream.network.runAll();
    return midStream.scripted->connections() == 1 && midStream.activeReads() >= 2;
  }));
  timers.disconnectSession();
  midStream.executor.runUntilIdle();
  EXPECT_EQ(midStream.executor.armedCount(), 0u);
  midStream.executor.advance(600s);
  EXPECT_EQ(midStream.scripted->connections(), 1u);
}

}  // namespace
}  // namespace tallyvane
