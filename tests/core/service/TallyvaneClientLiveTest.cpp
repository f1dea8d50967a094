// The client over the live transport against the loopback server: what actually goes over the wire.
#include <gtest/gtest.h>

#include <memory>

#include "ServiceTesting.h"
#include "net/LiveQelTransport.h"
#include "service/TallyvaneClient.h"
#include "support/LoopbackServer.h"

namespace tallyvane {
namespace {

class TallyvaneClientLiveTest : public ::testing::Test {
 protected:
  LoopbackServer server;
  TallyvaneClient client{server.origin(), std::make_shared<LiveQelTransport>()};
  TallyvaneSession session{"sid=abc", "user-1"};
};

TEST_F(TallyvaneClientLiveTest, SendsTheSignedInHeadersAndReadsTheAnswer) {
  server.on("GET", "/api/internal/account",
            LoopbackReply::json(200, R"({"user":{"id":"user-1","name":" Ada "}})"));
  EXPECT_EQ(client.account(session), (TallyvaneAccount{"user-1", "Ada", ""}));

  const std::vector<LoopbackRequest> requests = server.requests("/api/internal/account");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("Cookie"), "sid=abc");
  EXPECT_EQ(requests[0].header("Origin"), server.origin());
  EXPECT_EQ(requests[0].header("Accept"), "application/json");
  EXPECT_EQ(requests[0].header("User-Agent"), TallyvaneClient::userAgent());
  EXPECT_FALSE(requests[0].header("Content-Type"));
}

TEST_F(TallyvaneClientLiveTest, RefusesARedirectWithoutFollowingIt) {
  server.on("GET", "/api/internal/workspaces", LoopbackReply::redirect(302, server.url("/elsewhere")));
  server.on("GET", "/elsewhere", LoopbackReply::json(200, R"({"workspaces":[]})"));
  EXPECT_EQ(testing::apiErrorKindOf([&] { client.workspaces(session); }),
            TallyvaneAPIError::Kind::redirectRejected);
  EXPECT_TRUE(server.requests("/elsewhere").empty());
}

}  // namespace
}  // namespace tallyvane
