#include "service/TallyvaneSession.h"

#include <gtest/gtest.h>

#include "ServiceTesting.h"

namespace tallyvane {
namespace {

TEST(TallyvaneSessionTest, CookieRule) {
  const std::string longestValue = "s=" + std::string(4094, 'v');
  EXPECT_TRUE(TallyvaneSession::isCookie(longestValue));
  EXPECT_FALSE(TallyvaneSession::isCookie(longestValue + "v"));
  for (const char* accepted :
       {"sid=abc", "a=b", "tv.session_id-2=YWJj==", "s=!#$%&'()*+-./:<=>?@[]^_`{|}~"}) {
    EXPECT_TRUE(TallyvaneSession::isCookie(accepted)) << accepted;
  }
  for (const char* refused :
       {"", "=abc", "sid=", "sid", "sid=a b", "sid=a;b", "sid=a,b", "sid=a\"b", "sid=a\\b", "a=b; c=d",
        "s id=abc", "s\xC3\xA9=abc", "sid=caf\xC3\xA9", "sid=a\tb", "sid=a\r\nb", "s:d=abc"}) {
    EXPECT_FALSE(TallyvaneSession::isCookie(refused)) << refused;
  }
}

TEST(TallyvaneSessionTest, IdentifierRule) {
  EXPECT_TRUE(TallyvaneSession::isIdentifier(std::string(255, 'u')));
  EXPECT_TRUE(TallyvaneSession::isIdentifier("user:42/@!~"));
  for (const std::string& refused :
       {std::string(256, 'u'), std::string(), std::string("user 1"), std::string("\xC3\xBCser"),
        std::string("user\x7f"), std::string("a\nb")}) {
    EXPECT_FALSE(TallyvaneSession::isIdentifier(refused)) << refused;
  }
}

TEST(TallyvaneSessionTest, JsonFormRoundTripsAndEnforcesTheRules) {
  const TallyvaneSession session{"sid=abc", "user-1"};
  EXPECT_EQ(session.toJson(), Json::parse(R"({"cookie":"sid=abc","userID":"user-1"})"));
  EXPECT_EQ(TallyvaneSession::fromJson(Json::parse(R"({"userID":"user-1","cookie":"sid=abc","x":1})")),
            session);

  for (const char* shape :
       {R"({"cookie":"sid=abc"})", R"({"cookie":"sid=abc","userID":7})", R"({"cookie":null,"userID":"u"})",
        R"({"cookie":"sid=abc","userId":"u"})", "[]"}) {
    EXPECT_THROW(TallyvaneSession::fromJson(Json::parse(shape)), JsonFormatError) << shape;
  }
  for (const char* rules : {R"({"cookie":"sid=a b","userID":"u"})", R"({"cookie":"sid=abc","userID":""})"}) {
    EXPECT_EQ(testing::apiErrorKindOf([&] { TallyvaneSession::fromJson(Json::parse(rules)); }),
              TallyvaneAPIError::Kind::invalidResponse)
        << rules;
  }
}

}  // namespace
}  // namespace tallyvane
