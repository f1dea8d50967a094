#include "service/TallyvaneSignIn.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ServiceTesting.h"
#include "foundation/StrictJson.h"
#include "net/LiveQelTransport.h"
#include "service/MacSignInRequest.h"
#include "support/FakeActivityService.h"
#include "support/FakeTransport.h"

namespace tallyvane {
namespace {

using Kind = TallyvaneAPIError::Kind;
using Route = FakeActivityService::Route;
using testing::apiErrorKindOf;

const std::string goodCode = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123-_9";
const std::string goodVerifier(43, 'v');

class TallyvaneSignInTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  TallyvaneClient client{"http://localhost:3000", transport};
};

TEST_F(TallyvaneSignInTest, RefusedExchangeSendsNothing) {
  const std::pair<std::string, std::string> refused[] = {
      {goodCode.substr(1), goodVerifier},       {goodCode + "a", goodVerifier},
      {goodCode.substr(1) + "+", goodVerifier}, {goodCode.substr(1) + "/", goodVerifier},
      {goodCode, std::string(42, 'v')},         {goodCode, std::string(129, 'v')},
  };
  for (const auto& [code, verifier] : refused) {
    EXPECT_EQ(apiErrorKindOf([&] { TallyvaneSignIn::redeemSignIn(client, code, verifier); }),
              Kind::invalidRequest)
        << code << " " << verifier.size();
  }
  EXPECT_EQ(transport->requestCount(), 0u);
}

TEST_F(TallyvaneSignInTest, ExchangePostsCodeAndVerifierWithoutCookie) {
  for (const std::string& verifier : {goodVerifier, std::string(128, '~')}) {
    transport->enqueue(FakeTransport::response(
        200, R"({"cookie":"sid=abc","userId":"user-1","workspaceId":"ws_1","extra":true})"));
    EXPECT_EQ(TallyvaneSignIn::redeemSignIn(client, goodCode, verifier),
              (MacSignIn{TallyvaneSession{"sid=abc", "user-1"}, "ws_1"}));
    const HttpRequest request = transport->requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "http://localhost:3000/api/internal/mac/exchange");
    EXPECT_EQ(request.value("Cookie"), std::nullopt);
    EXPECT_EQ(request.value("Origin"), std::nullopt);
    EXPECT_EQ(request.value("Content-Type"), "application/json");
    EXPECT_EQ(StrictJson::parse(request.body), (Json{{"code", goodCode}, {"verifier", verifier}}));
  }
}

TEST_F(TallyvaneSignInTest, IllFormedExchangeAnswerIsInvalid) {
  for (const char* body : {
           R"({"cookie":"sid=abc","userID":"user-1","workspaceId":"ws_1"})",
           R"({"cookie":"sid=abc","userId":"user-1","workspaceId":"ws.1"})",
           R"({"cookie":"sid=a bc","userId":"user-1","workspaceId":"ws_1"})",
           R"({"cookie":"sid=abc","userId":"","workspaceId":"ws_1"})",
           R"({"cookie":"sid=abc","userId":"user-1","workspaceId":7})",
           R"({"cookie":"sid=abc","userId":"user-1"})",
           "[]",
           "",
       }) {
    transport->enqueue(FakeTransport::response(200, body));
    EXPECT_EQ(apiErrorKindOf([&] { TallyvaneSignIn::redeemSignIn(client, goodCode, goodVerifier); }),
              Kind::invalidResponse)
        << body;
  }
}

TEST(TallyvaneSignInServiceTest, SignsInAndOutAgainstTheService) {
  FakeActivityService service("ws-9");
  const TallyvaneClient client(service.origin(), std::make_shared<LiveQelTransport>());
  const MacSignInRequest attempt = MacSignInRequest::make("app.tallyvane.mac");

  const MacSignIn signIn = TallyvaneSignIn::redeemSignIn(client, goodCode, attempt.verifier);
  EXPECT_EQ(signIn, (MacSignIn{TallyvaneSession{"tv_session=fresh-cookie", "user-1"}, "ws-9"}));
  ASSERT_EQ(service.requests(Route::exchange).size(), 1u);
  EXPECT_EQ(StrictJson::parse(service.requests(Route::exchange)[0].body)["verifier"], attempt.verifier);

  // Sign-out succeeds on 200 whatever the body holds.
  service.answerNext(Route::signOut, 200, "not json at all");
  TallyvaneSignIn::signOut(client, signIn.session);
  const auto signOuts = service.requests(Route::signOut);
  ASSERT_EQ(signOuts.size(), 1u);
  EXPECT_EQ(signOuts[0].method, "POST");
  EXPECT_EQ(signOuts[0].body, "{}");
  EXPECT_EQ(signOuts[0].header("Cookie"), "tv_session=fresh-cookie");
  EXPECT_EQ(signOuts[0].header("Origin"), service.origin());

  service.failNext(Route::signOut, 401, "AUTHENTICATION_REQUIRED", "30");
  const auto error = testing::apiErrorOf([&] { TallyvaneSignIn::signOut(client, signIn.session); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->status(), 401);
  EXPECT_EQ(error->code(), "AUTHENTICATION_REQUIRED");
  EXPECT_EQ(error->retryAfter(), 30);

  service.failNext(Route::exchange, 400, "INVALID_HANDOFF");
  const auto refused =
      testing::apiErrorOf([&] { TallyvaneSignIn::redeemSignIn(client, goodCode, goodVerifier); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code(), "INVALID_HANDOFF");
}

}  // namespace
}  // namespace tallyvane
