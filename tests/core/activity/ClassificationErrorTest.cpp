#include "activity/ClassificationError.h"

#include <gtest/gtest.h>

#include "activity/TallyvaneAPIError.h"

namespace tallyvane {
namespace {

TEST(ErrorTexts, EachCaseHasItsSentence) {
  const struct {
    UserFacingError error;
    const char* text;
  } cases[] = {
      {ClassificationError::http(502), "Qel request failed (HTTP 502)."},
      {ClassificationError::invalidResponse(),
       "Qel returned an invalid classification. This interval needs review."},
      {ClassificationError::missingKey(), "Add your Vercel AI Gateway API key to enable classification."},
      {TallyvaneAPIError::http(401, "UNAUTHORIZED"),
       "You\u2019ve been signed out of Tallyvane. Sign in again."},
      {TallyvaneAPIError::http(403, "HTTP_ERROR"),
       "Tallyvane didn\u2019t allow this in this workspace. Choose another workspace or sign in again."},
      {TallyvaneAPIError::http(429, "RATE_LIMITED", 30),
       "Tallyvane is receiving too many requests. Classification will retry later."},
      {TallyvaneAPIError::http(500, "RATE_LIMITED"), "Tallyvane could not complete the request (HTTP 500)."},
      {TallyvaneAPIError::invalidOrigin(), "The Tallyvane service address is not supported."},
      {TallyvaneAPIError::missingToken(), "Sign in to Tallyvane to use timers and Auto Track."},
      {TallyvaneAPIError::invalidRequest(), "This activity could not be prepared for classification."},
      {TallyvaneAPIError::invalidResponse(),
       "Tallyvane returned an invalid response. This activity needs review."},
      {TallyvaneAPIError::redirectRejected(),
       "Tallyvane redirected the request. Reconnect before trying again."},
      {TallyvaneAPIError::unavailable(), "Tallyvane is temporarily unavailable. Try again later."},
      {TallyvaneAPIError::credentialStorage(), "Couldn\u2019t access your Tallyvane sign-in in the keyring."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.userText(), c.text);
    EXPECT_STREQ(c.error.what(), c.text);
  }
}

TEST(ErrorTexts, KeepTheirData) {
  const TallyvaneAPIError api = TallyvaneAPIError::http(429, "RATE_LIMITED", 12.5);
  EXPECT_EQ(api.kind(), TallyvaneAPIError::Kind::http);
  EXPECT_EQ(api.status(), 429);
  EXPECT_EQ(api.code(), "RATE_LIMITED");
  EXPECT_EQ(api.retryAfter(), 12.5);
  const ClassificationError ai = ClassificationError::http(503, 600);
  EXPECT_EQ(ai.kind(), ClassificationError::Kind::http);
  EXPECT_EQ(ai.status(), 503);
  EXPECT_EQ(ai.retryAfter(), 600);
}

}  // namespace
}  // namespace tallyvane
