#include "service/MacSignInRequest.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "service/AppIdentity.h"
#include "service/MacSignInError.h"

namespace tallyvane {
namespace {

using SignInKind = MacSignInError::Kind;

bool isBase64URLToken(const std::string& text) {
  return MacSignInRequest::isCode(text);
}

TEST(MacSignInRequestTest, DrawsFreshBase64URLTokens) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const MacSignInRequest request = MacSignInRequest::make("app.tallyvane.mac");
    EXPECT_TRUE(isBase64URLToken(request.verifier)) << request.verifier;
    EXPECT_TRUE(isBase64URLToken(request.state)) << request.state;
    EXPECT_TRUE(isBase64URLToken(request.challenge()));
    EXPECT_EQ(request.callbackScheme, "app.tallyvane.mac");
    EXPECT_TRUE(seen.insert(request.verifier).second);
    EXPECT_TRUE(seen.insert(request.state).second);
  }
}

TEST(MacSignInRequestTest, ChallengeIsTheS256ValueOfTheVerifier) {
  const MacSignInRequest request{"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk", "s", "app.tallyvane.mac"};
  EXPECT_EQ(request.challenge(), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  EXPECT_EQ(MacSignInRequest::base64URL(std::string("\xfb\xff\xbf", 3)), "-_-_");
  EXPECT_EQ(MacSignInRequest::base64URL("ab"), "YWI");
}

TEST(MacSignInRequestTest, AuthorizeURLCarriesChallengeStateAndTheDevelopmentMark) {
  MacSignInRequest request{"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk", "state-value",
                           std::string(AppIdentity::releaseCallbackScheme)};
  EXPECT_EQ(request.authorizeURL("https://localhost:8443"),
            "https://localhost:8443/auth/mac?challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"
            "&state=state-value");
  request.callbackScheme = AppIdentity::developmentCallbackScheme;
  EXPECT_EQ(request.authorizeURL("http://localhost"),
            "http://localhost/auth/mac?challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"
            "&state=state-value&app=dev");
  const MacSignInRequest drawn = MacSignInRequest::make("app.tallyvane.mac");
  EXPECT_EQ(drawn.authorizeURL("http://localhost").find(drawn.verifier), std::string::npos);
}

class MacSignInCallbackTest : public ::testing::Test {
 protected:
  const std::string code = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123-_9";
  const MacSignInRequest request{"verifier", "STATE_abcdefghijklmnopqrstuvwxyz0123456789-",
                                 "app.tallyvane.mac"};

  std::optional<SignInKind> refusal(const std::string& url) const {
    try {
      EXPECT_EQ(request.code(url), code) << url;
    } catch (const MacSignInError& error) {
      return error.kind();
    }
    return std::nullopt;
  }
};

TEST_F(MacSignInCallbackTest, CallbackTable) {
  const std::string& s = request.state;
  const std::string& c = code;
  const struct {
    std::string url;
    std::optional<SignInKind> expected;
  } cases[] = {
      {"app.tallyvane.mac://auth/callback?code=" + c + "&state=" + s, std::nullopt},
      {"APP.Tallyvane.MAC://auth/callback?code=" + c + "&state=" + s, std::nullopt},
      {"app.tallyvane.mac://auth/callback?state=" + s + "&code=" + c, std::nullopt},
      {"app.tallyvane.mac://auth/callback?c%6Fde=" + c + "&state=" + s, std::nullopt},
      {"app.tallyvane.mac://auth/callback?code=" + c + "&state=" + s + "#frag", std::nullopt},
      // Not the callback URL.
      {"app.tallyvane.mac.dev://auth/callback?code=" + c + "&state=" + s, SignInKind::invalidCallback},
      {"https://auth/callback?code=" + c + "&state=" + s, SignInKind::invalidCallback},
      {"auth/callback?code=" + c + "&state=" + s, SignInKind::invalidCallback},
      {"app.tallyvane.mac://AUTH/callback?code=" + c + "&state=" + s, SignInKind::invalidCallback},
      {"app.tallyvane.mac:///callback?code=" + c + "&state=" + s, SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback/?code=" + c + "&state=" + s, SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/Callback?code=" + c + "&state=" + s, SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth?code=" + c + "&state=" + s, SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback", SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?", SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=" + c + "&state=" + s + " ", SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=" + c + "&state=%zz", SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=" + c + "&state=%4", SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=" + c + "&state=%FF", SignInKind::invalidCallback},
      // Missing, repeated or extra items.
      {"app.tallyvane.mac://auth/callback?code=" + c, SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=" + c + "&state=" + s + "&app=dev",
       SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=" + c + "&code=" + c, SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=" + c + "&State=" + s, SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=" + c + "&state", SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code&state=" + s, SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=" + c + "&&state=" + s, SignInKind::invalidCallback},
      // Ill-formed codes.
      {"app.tallyvane.mac://auth/callback?code=" + c.substr(1) + "&state=" + s, SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=" + c + "x&state=" + s, SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=&state=" + s, SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=" + c.substr(1) + "+&state=" + s, SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=" + c.substr(1) + "/&state=" + s, SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=" + c.substr(1) + "%3D&state=" + s,
       SignInKind::invalidCallback},
      {"app.tallyvane.mac://auth/callback?code=" + c.substr(2) + "%C3%A9&state=" + s,
       SignInKind::invalidCallback},
      // Another attempt's state, or an empty one, once the rest is well formed.
      {"app.tallyvane.mac://auth/callback?code=" + c + "&state=", SignInKind::mismatchedState},
      {"app.tallyvane.mac://auth/callback?code=" + c + "&state=" + s.substr(1), SignInKind::mismatchedState},
      {"app.tallyvane.mac://auth/callback?code=" + c + "&state=" + s + "A", SignInKind::mismatchedState},
      {"app.tallyvane.mac://auth/callback?code=" + c + "&state=" + s.substr(0, 42) + "x",
       SignInKind::mismatchedState},
      {"app.tallyvane.mac://auth/callback?code=" + c + "&state=x" + s.substr(1), SignInKind::mismatchedState},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(refusal(row.url), row.expected) << row.url;
  }
}

TEST_F(MacSignInCallbackTest, PercentEscapedStateIsComparedDecodedAndSchemeMustBeLowerCaseToMatch) {
  const MacSignInRequest escaped{"v", "a b", "app.tallyvane.mac"};
  EXPECT_EQ(escaped.code("app.tallyvane.mac://auth/callback?code=" + code + "&state=a%20b"), code);
  const MacSignInRequest upperScheme{"v", request.state, "App.Tallyvane.Mac"};
  EXPECT_THROW(
      (void)upperScheme.code("App.Tallyvane.Mac://auth/callback?code=" + code + "&state=" + request.state),
      MacSignInError);
}

TEST(MacSignInErrorTest, Texts) {
  EXPECT_EQ(MacSignInError::invalidCallback().userText(),
            "Tallyvane couldn\u2019t read that sign-in. Try again.");
  EXPECT_EQ(MacSignInError::mismatchedState().userText(),
            "That sign-in came from an earlier attempt. Finish signing in on the newest page.");
}

}  // namespace
}  // namespace tallyvane
