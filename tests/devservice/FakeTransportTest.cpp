#include "support/FakeTransport.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "fakeservice/DevService.h"
#include "foundation/Cancelled.h"
#include "net/LiveQelTransport.h"
#include "service/AppIdentity.h"
#include "service/MacSignInRequest.h"
#include "service/TallyvaneActivity.h"
#include "service/TallyvaneClient.h"
#include "service/TallyvaneSignIn.h"
#include "support/FakeActivityService.h"
#include "timers/TallyvaneClientTimers.h"

namespace tallyvane {
namespace {

HttpRequest get(const std::string& url) {
  HttpRequest request;
  request.url = url;
  return request;
}

TEST(FakeTransportTest, RoutesAnswerByMethodAndPathBeforeTheScript) {
  FakeTransport transport;
  transport.route("GET", "/a", FakeTransport::response(200, "route a"));
  transport.route("GET", "/a?x=1", FakeTransport::response(200, "route a with x"));
  transport.enqueue(FakeTransport::response(200, "scripted"));
  EXPECT_EQ(transport.send(get("http://h:1/a?y=2")).body, "route a");
  EXPECT_EQ(transport.send(get("http://h:1/a?x=1")).body, "route a with x");
  EXPECT_EQ(transport.send(get("http://h:1/b")).body, "scripted");
  HttpRequest post = get("http://h:1/a");
  post.method = "POST";
  EXPECT_THROW(transport.send(post), std::logic_error);
  EXPECT_EQ(transport.requestCount(), 4u);
}

TEST(FakeTransportTest, HeldRequestsReturnInTheOrderTheTestChooses) {
  FakeTransport transport;
  transport.hold("GET", "/slow");
  auto first =
      std::async(std::launch::async, [&] { return transport.send(get("http://h:1/slow?n=1")).body; });
  ASSERT_TRUE(transport.waitForPending(1));
  auto second =
      std::async(std::launch::async, [&] { return transport.send(get("http://h:1/slow?n=2")).body; });
  ASSERT_TRUE(transport.waitForPending(2));

  const std::vector<FakeTransport::Pending> pending = transport.pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].request.url, "http://h:1/slow?n=1");
  // The later request returns first.
  EXPECT_TRUE(transport.answer(pending[1].ticket, FakeTransport::response(200, "two")));
  EXPECT_EQ(second.get(), "two");
  EXPECT_EQ(transport.pending().size(), 1u);
  EXPECT_TRUE(transport.fail(pending[0].ticket, std::make_exception_ptr(std::runtime_error("down"))));
  EXPECT_THROW(first.get(), std::runtime_error);
  EXPECT_FALSE(transport.answer(pending[0].ticket, FakeTransport::response(200)));
}

TEST(FakeTransportTest, AHeldRequestEndsWhenItsCallerStops) {
  FakeTransport transport;
  transport.hold("GET", "/slow");
  std::stop_source stop;
  auto call =
      std::async(std::launch::async, [&] { transport.send(get("http://h:1/slow"), stop.get_token()); });
  ASSERT_TRUE(transport.waitForPending(1));
  stop.request_stop();
  EXPECT_THROW(call.get(), Cancelled);
  EXPECT_TRUE(transport.pending().empty());
}

// The development service's handler answers in-process just as it does over HTTP.
TEST(FakeTransportTest, ServesAServiceHandlerInProcessStreamsIncluded) {
  auto transport = std::make_shared<FakeTransport>();
  DevService::Options options;
  options.approveAtOnce = true;
  transport->serve(std::make_shared<DevService>(options));
  const TallyvaneClient client("http://127.0.0.1:9", transport);

  const MacSignInRequest attempt = MacSignInRequest::make(std::string(AppIdentity::releaseCallbackScheme));
  const HttpResponse redirect = transport->send(get(attempt.authorizeURL("http://127.0.0.1:9")));
  const MacSignIn signedIn = TallyvaneSignIn::redeemSignIn(
      client, attempt.code(redirect.value("Location").value_or("")), attempt.verifier);

  TimeChangeStream changes = TallyvaneClientTimers::timeChanges(client, signedIn.session);
  EXPECT_EQ(changes.next(), TimeChange::ready);
  TallyvaneClientTimers::startTimer(client, "a0a1b2c3-0000-4000-8000-000000000001", false, {}, "k",
                                    signedIn.session, signedIn.workspaceID);
  EXPECT_EQ(changes.next(), TimeChange::changed);
  changes.cancel();
}

// The test service of Auto Track gives the same answers in-process as on its loopback server.
TEST(FakeTransportTest, ServesTheActivityFakeInProcessAndOverLoopback) {
  auto fake = std::make_shared<FakeActivityService>("ws-7");
  fake->answerAlways(FakeActivityService::Route::appIcons, R"({"saved":0})");
  auto transport = std::make_shared<FakeTransport>();
  transport->serve(fake);
  const TallyvaneSession session{"sid=abc", "user-1"};
  for (const TallyvaneClient& client :
       {TallyvaneClient("http://127.0.0.1:9", transport),
        TallyvaneClient(fake->origin(), std::make_shared<LiveQelTransport>())}) {
    EXPECT_EQ(TallyvaneActivity::connect(client, session, "ws-7").workspace.name, "Studio");
    const std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(TallyvaneActivity::uploadApplicationIcons(
                  client, {*ActivityApplicationIcon::make("org.example.a", png)}, session, "ws-7"),
              0);
  }
  EXPECT_EQ(transport->requestCount(), 2u);
  EXPECT_EQ(fake->requests().size(), 2u);
}

}  // namespace
}  // namespace tallyvane
