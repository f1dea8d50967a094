#include "net/LiveQelTransport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <stop_token>
#include <thread>

#include "foundation/Cancelled.h"
#include "foundation/NetworkError.h"
#include "net/HttpTransportError.h"
#include "support/LoopbackServer.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using Ending = LoopbackReply::Ending;

class LiveQelTransportTest : public ::testing::Test {
 protected:
  HttpRequest get(const std::string& path, double timeout = 5) const {
    HttpRequest request;
    request.url = server.url(path);
    request.timeout = timeout;
    return request;
  }

  static std::vector<std::string> drain(LineStream& stream) {
    std::vector<std::string> lines;
    while (auto line = stream.next()) {
      lines.push_back(*line);
    }
    return lines;
  }

  template <typename Call>
  static NetworkError::Code networkFailure(Call call) {
    try {
      call();
    } catch (const NetworkError& error) {
      return error.code();
    }
    ADD_FAILURE() << "no NetworkError";
    return NetworkError::Code::unknown;
  }

  LoopbackServer server;
  LiveQelTransport transport;
};

TEST_F(LiveQelTransportTest, SendsTheRequestUnchangedAndReturnsAnyStatus) {
  server.on("POST", "/items", LoopbackReply::json(422, "{\"error\":1}", {{"Retry-After", "7"}}));
  HttpRequest request = get("/items?page=2");
  request.method = "POST";
  request.headers = {{"Authorization", "Bearer k"}, {"X-Trace", "a, b"}};
  request.body = "raw body";

  const HttpResponse response = transport.send(request);

  EXPECT_EQ(response.status, 422);
  EXPECT_EQ(response.body, "{\"error\":1}");
  EXPECT_EQ(response.value("retry-after"), "7");
  EXPECT_EQ(response.value("CONTENT-TYPE"), "application/json");
  EXPECT_EQ(response.url, request.url);
  const auto logged = server.requests();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].method, "POST");
  EXPECT_EQ(logged[0].query, "page=2");
  EXPECT_EQ(logged[0].body, "raw body");
  EXPECT_EQ(logged[0].header("Authorization"), "Bearer k");
  EXPECT_EQ(logged[0].header("X-Trace"), "a, b");
  // Nothing the caller did not ask for.
  EXPECT_FALSE(logged[0].header("Content-Type"));
  EXPECT_FALSE(logged[0].header("Expect"));
}

TEST_F(LiveQelTransportTest, CallsFromManyThreadsAtOnceStayApart) {
  server.on("GET", "/echo",
            [](const LoopbackRequest& request) { return LoopbackReply::text(200, request.query); });
  std::vector<std::thread> callers;
  std::vector<std::string> bodies(8);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    callers.emplace_back([&, i] {
      auto streamed = transport.lines(get("/echo?" + std::to_string(i)));
      bodies[i] = transport.send(get("/echo?" + std::to_string(i))).body + *streamed.lines.next();
    });
  }
  for (auto& caller : callers) {
    caller.join();
  }
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_EQ(bodies[i], std::to_string(i) + std::to_string(i));
  }
}

TEST_F(LiveQelTransportTest, ReturnsARedirectWithoutFollowingIt) {
  server.on("GET", "/old", LoopbackReply::redirect(302, server.url("/new")));
  server.on("GET", "/new", LoopbackReply::text(200, "followed"));

  const HttpResponse response = transport.send(get("/old"));
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(response.value("Location"), server.url("/new"));
  EXPECT_EQ(response.body, "moved");
  EXPECT_EQ(response.url, server.url("/old"));

  auto streamed = transport.lines(get("/old"));
  EXPECT_EQ(streamed.response.status, 302);
  EXPECT_EQ(drain(streamed.lines), std::vector<std::string>{"moved"});
  EXPECT_TRUE(server.requests("/new").empty());
}

TEST_F(LiveQelTransportTest, KeepsNoCookieBetweenCalls) {
  server.on("GET", "/login", LoopbackReply::text(200, "in", {{"Set-Cookie", "session=secret; Path=/"}}));
  server.on("GET", "/me", LoopbackReply::text(200, "me"));

  transport.send(get("/login"));
  transport.send(get("/me"));
  HttpRequest own = get("/me");
  own.headers = {{"Cookie", "mine=1"}};
  transport.send(own);

  const auto me = server.requests("/me");
  ASSERT_EQ(me.size(), 2u);
  EXPECT_FALSE(me[0].header("Cookie"));
  EXPECT_EQ(me[1].header("Cookie"), "mine=1");
}

TEST_F(LiveQelTransportTest, RefusesHeadersThatWouldBreakTheirLine) {
  server.on("GET", "/me", LoopbackReply::text(200, "me"));
  for (const std::string& value :
       {std::string("a\r\nX-Other: 1"), std::string("a\nb"), std::string("a\0b", 3)}) {
    HttpRequest request = get("/me");
    request.headers = {{"X-Note", value}};
    EXPECT_THROW(transport.send(request), HttpTransportError);
    EXPECT_THROW(transport.lines(request), HttpTransportError);
  }
  EXPECT_TRUE(server.requests("/me").empty());
}

TEST_F(LiveQelTransportTest, StopsReadingABodyOneByteOverTheLimit) {
  server.on("GET", "/big", LoopbackReply::text(200, std::string(2'000'000, 'b')));
  EXPECT_EQ(transport.send(get("/big")).body.size(), LiveQelTransport::maximumBodyBytes);
}

TEST_F(LiveQelTransportTest, StreamsLinesAsChunksArrive) {
  // The CR ends one chunk and its LF starts the next: one line break.
  server.on("GET", "/lines", LoopbackReply::chunked({"a\r", "\nb\n", "\n", "c"}, 20ms));
  auto streamed = transport.lines(get("/lines"));
  EXPECT_EQ(streamed.response.status, 200);
  EXPECT_TRUE(streamed.response.body.empty());
  EXPECT_EQ(drain(streamed.lines), (std::vector<std::string>{"a", "b", "", "c"}));

  // The head comes back before the body; lines follow as the server writes them.
  auto feed = std::make_shared<LoopbackFeed>();
  server.on("GET", "/events", LoopbackReply::eventStream(feed, 404));
  auto live = transport.lines(get("/events"));
  EXPECT_EQ(live.response.status, 404);
  EXPECT_EQ(live.response.value("content-type"), "text/event-stream");
  feed->push("data: one\n\n");
  EXPECT_EQ(live.lines.next(), "data: one");
  EXPECT_EQ(live.lines.next(), "");
  feed->push("tail");
  feed->finish();
  EXPECT_EQ(live.lines.next(), "tail");
  EXPECT_EQ(live.lines.next(), std::nullopt);
}

TEST_F(LiveQelTransportTest, ABrokenConnectionFailsTheCallOrEndsTheStream) {
  server.on("GET", "/broken", LoopbackReply::chunked({"first\n", "second"}, 0ms, Ending::abort));
  EXPECT_EQ(networkFailure([&] { transport.send(get("/broken")); }),
            NetworkError::Code::networkConnectionLost);

  auto streamed = transport.lines(get("/broken"));
  EXPECT_EQ(streamed.lines.next(), "first");
  // The partial last line is dropped.
  EXPECT_EQ(networkFailure([&] { streamed.lines.next(); }), NetworkError::Code::networkConnectionLost);
}

TEST_F(LiveQelTransportTest, CancellingTheConsumerClosesTheConnection) {
  auto feed = std::make_shared<LoopbackFeed>();
  server.on("GET", "/events", LoopbackReply::eventStream(feed));
  auto streamed = transport.lines(get("/events"));
  feed->push("one\n");
  ASSERT_EQ(streamed.lines.next(), "one");

  std::stop_source consumer;
  std::thread canceller([&] {
    std::this_thread::sleep_for(50ms);
    consumer.request_stop();
  });
  EXPECT_THROW(streamed.lines.next(consumer.get_token()), Cancelled);
  canceller.join();
  EXPECT_TRUE(feed->waitUntilClientGone(2s));
  EXPECT_EQ(streamed.lines.next(), std::nullopt);

  // Dropping a stream closes its connection too.
  auto dropped = std::make_shared<LoopbackFeed>();
  server.on("GET", "/dropped", LoopbackReply::eventStream(dropped));
  { auto unread = transport.lines(get("/dropped")); }
  EXPECT_TRUE(dropped->waitUntilClientGone(2s));
}

TEST_F(LiveQelTransportTest, AStopRequestCancelsAWaitingCall) {
  server.on("GET", "/silent", LoopbackReply::silence());
  for (const bool streaming : {false, true}) {
    std::stop_source stop;
    std::thread canceller([&] {
      std::this_thread::sleep_for(100ms);
      stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    if (streaming) {
      EXPECT_THROW(transport.lines(get("/silent"), stop.get_token()), Cancelled);
    } else {
      EXPECT_THROW(transport.send(get("/silent"), stop.get_token()), Cancelled);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    canceller.join();
  }
}

TEST_F(LiveQelTransportTest, TheRequestTimeOutEndsASilentExchange) {
  server.on("GET", "/silent", LoopbackReply::silence());
  server.on("GET", "/stalls", LoopbackReply::chunked({"early\n"}, 0ms, Ending::hang));
  const auto started = std::chrono::steady_clock::now();

  EXPECT_EQ(networkFailure([&] { transport.send(get("/silent", 1)); }), NetworkError::Code::timedOut);
  auto streamed = transport.lines(get("/stalls", 1));
  EXPECT_EQ(streamed.lines.next(), "early");
  EXPECT_EQ(networkFailure([&] { streamed.lines.next(); }), NetworkError::Code::timedOut);

  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(LiveQelTransportTest, AQuietExchangeSleepsUntilItsTimeOut) {
  // An event stream stays quiet for minutes between events: its thread must not wake each second.
  server.on("GET", "/silent", LoopbackReply::silence());
  const auto sleeps = [] {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
  };
  const long before = sleeps();
  EXPECT_EQ(networkFailure([&] { transport.send(get("/silent", 15)); }), NetworkError::Code::timedOut);
  // Connecting and sending may each wait a few times, more on a loaded machine (up to eight were
  // seen with the processors busy), however long the wait that follows; a wake-up a second would
  // add fifteen.
  EXPECT_LE(sleeps() - before, 10);
}

TEST_F(LiveQelTransportTest, TheResourceTimeOutEndsALivelyExchange) {
  const LiveQelTransport shortLived(LiveQelTransport::Limits{400ms, 600ms});
  server.on("GET", "/lively", LoopbackReply::chunked(std::vector<std::string>(100, "tick\n"), 50ms));
  const auto started = std::chrono::steady_clock::now();

  EXPECT_EQ(networkFailure([&] { shortLived.send(get("/lively")); }), NetworkError::Code::timedOut);

  auto streamed = shortLived.lines(get("/lively"));
  std::size_t received = 0;
  EXPECT_EQ(networkFailure([&] {
              while (streamed.lines.next()) {
                ++received;
              }
            }),
            NetworkError::Code::timedOut);
  EXPECT_GT(received, 0u);
  EXPECT_LT(received, 100u);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(LiveQelTransportTest, RefusesWhatIsNotHttp) {
  HttpRequest file;
  file.url = "file:///etc/hostname";
  EXPECT_THROW(transport.send(file), HttpTransportError);
  EXPECT_THROW(transport.lines(file), HttpTransportError);
  try {
    transport.send(file);
  } catch (const HttpTransportError& error) {
    EXPECT_EQ(error.kind(), HttpTransportError::Kind::notHttp);
  }

  HttpRequest unknown;
  unknown.url = "nosuchscheme://host/";
  EXPECT_EQ(networkFailure([&] { transport.send(unknown); }), NetworkError::Code::unsupportedURL);
}

TEST_F(LiveQelTransportTest, ReportsAnUnreachableServer) {
  const std::string url = [] {
    LoopbackServer closed;
    return closed.url("/");
  }();
  HttpRequest request;
  request.url = url;
  EXPECT_EQ(networkFailure([&] { transport.send(request); }), NetworkError::Code::cannotConnectToHost);
  EXPECT_EQ(networkFailure([&] { transport.lines(request); }), NetworkError::Code::cannotConnectToHost);
}

}  // namespace
}  // namespace tallyvane
