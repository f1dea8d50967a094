#include "service/TallyvaneAccount.h"

#include <gtest/gtest.h>

#include <memory>

#include "ServiceTesting.h"
#include "service/TallyvaneClient.h"
#include "support/FakeTransport.h"

namespace tallyvane {
namespace {

class TallyvaneAccountTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  TallyvaneClient client{"http://localhost:3000", transport};
  TallyvaneSession session{"sid=abc", "user-1"};

  std::optional<TallyvaneAccount> read(const std::string& body) {
    transport->enqueue(FakeTransport::response(200, body));
    return client.account(session);
  }
};

TEST_F(TallyvaneAccountTest, ReadsTheSignedInUser) {
  const struct {
    std::string body;
    TallyvaneAccount expected;
  } cases[] = {
      {R"({"user":{"id":"user-1"}})", {"user-1", "", ""}},
      {R"({"user":{"id":"user-1","name":null,"email":null}})", {"user-1", "", ""}},
      {R"({"user":{"id":"user-1","name":"  Ada\n","email":" ada@example.test ","role":"x"},"more":1})",
       {"user-1", "Ada", "ada@example.test"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.body), c.expected) << c.body;
  }
  const HttpRequest request = transport->requests().back();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.url, "http://localhost:3000/api/internal/account");
  EXPECT_EQ(request.value("Cookie"), "sid=abc");
  EXPECT_EQ(request.value("Origin"), "http://localhost:3000");
}

TEST_F(TallyvaneAccountTest, RefusesAnotherUserOrABrokenAnswer) {
  for (const char* body :
       {R"({"user":{"id":"USER-1"}})", R"({"user":{"id":"user-2"}})", R"({"id":"user-1"})",
        R"({"user":{"id":7}})", R"({"user":{"id":"user-1","name":3}})", "[]", "not json"}) {
    EXPECT_EQ(testing::apiErrorKindOf([&] { read(body); }), TallyvaneAPIError::Kind::invalidResponse) << body;
  }
}

TEST_F(TallyvaneAccountTest, SendingErrorsPassThrough) {
  transport->enqueue(FakeTransport::response(401, R"({"error":{"code":"AUTHENTICATION_REQUIRED"}})"));
  const auto error = testing::apiErrorOf([&] { client.account(session); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), TallyvaneAPIError::Kind::http);
  EXPECT_EQ(error->status(), 401);
}

}  // namespace
}  // namespace tallyvane
