#include <gtest/gtest.h>

#include <stdexcept>

#include "activity/ClassificationError.h"
#include "activity/TallyvaneAPIError.h"
#include "app/autotrack/ActivityErrorText.h"
#include "app/autotrack/WorkspaceSwitchNotice.h"
#include "foundation/Cancelled.h"
#include "foundation/NetworkError.h"
#include "service/MacSignInError.h"
#include "support/app/FakeDesktop.h"

namespace tallyvane::testing {
namespace {

using ActivityErrorText::friendlyError;
using ActivityErrorText::isMembershipLoss;
using ActivityErrorText::signInError;

template <class E>
std::exception_ptr error(E value) {
  return std::make_exception_ptr(std::move(value));
}

const std::string fallback = "The caller's own sentence.";

TEST(ActivityErrorTextTest, FriendlyErrorTakesTheFirstMatchingRow) {
  struct Case {
    std::exception_ptr error;
    std::string text;
  };
  const std::vector<Case> cases = {
      {error(TallyvaneAPIError::http(403, "CLIENT_READ_ONLY")),
       "You no longer track time in that workspace."},
      {error(TallyvaneAPIError::http(404, "WORKSPACE_NOT_FOUND")),
       "You no longer track time in that workspace."},
      {error(TallyvaneAPIError::http(404, "RESOURCE_NOT_FOUND")), fallback},
      {error(TallyvaneAPIError::http(403, "HTTP_ERROR")),
       "Sign in to Tallyvane again to keep syncing activity."},
      {error(TallyvaneAPIError::http(401, "WORKSPACE_NOT_FOUND")),
       "Sign in to Tallyvane again to keep syncing activity."},
      {error(TallyvaneAPIError::invalidOrigin()),
       "Couldn\u2019t connect securely to Tallyvane. Try connecting again."},
      {error(TallyvaneAPIError::invalidRequest()),
       "Couldn\u2019t connect securely to Tallyvane. Try connecting again."},
      {error(TallyvaneAPIError::redirectRejected()),
       "Couldn\u2019t connect securely to Tallyvane. Try connecting again."},
      {error(TallyvaneAPIError::missingToken()), "Sign in to Tallyvane again to continue."},
      {error(TallyvaneAPIError::invalidResponse()),
       "Some activity could not be organized. It is still saved on this computer."},
      {error(TallyvaneAPIError::credentialStorage()),
       "Couldn\u2019t save your sign-in in the keyring. Try again."},
      {error(TallyvaneAPIError::unavailable()), fallback},
      {error(TallyvaneAPIError::http(500, "INTERNAL_ERROR")), fallback},
      {error(NetworkError(NetworkError::Code::timedOut)), fallback},
      {error(std::runtime_error("disk full")), fallback},
      {error(42), fallback},
      {nullptr, fallback},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(friendlyError(cases[i].error, fallback), cases[i].text) << "row " << i;
}

TEST(ActivityErrorTextTest, MembershipLossIsExactlyTheTwoAnswers) {
  EXPECT_TRUE(isMembershipLoss(error(TallyvaneAPIError::http(403, "CLIENT_READ_ONLY"))));
  EXPECT_TRUE(isMembershipLoss(error(TallyvaneAPIError::http(404, "WORKSPACE_NOT_FOUND"))));
  EXPECT_FALSE(isMembershipLoss(error(TallyvaneAPIError::http(404, "CLIENT_READ_ONLY"))));
  EXPECT_FALSE(isMembershipLoss(error(TallyvaneAPIError::http(403, "WORKSPACE_NOT_FOUND"))));
  EXPECT_FALSE(isMembershipLoss(error(TallyvaneAPIError::missingToken())));
}

TEST(ActivityErrorTextTest, SignInErrorTakesTheFirstMatchingRow) {
  struct Case {
    std::exception_ptr error;
    std::string text;
  };
  const std::string reach = "Couldn\u2019t reach Tallyvane. Check your connection and try again.";
  const std::vector<Case> cases = {
      {error(TallyvaneAPIError::http(401, "INVALID_HANDOFF")), "That sign-in expired. Try again."},
      {error(TallyvaneAPIError::http(400, "INVALID_HANDOFF")), "That sign-in expired. Try again."},
      {error(TallyvaneAPIError::http(401, "HTTP_ERROR")), "Sign in again in your browser, then try again."},
      {error(TallyvaneAPIError::http(403, "CLIENT_READ_ONLY")),
       "Sign in again in your browser, then try again."},
      {error(NetworkError(NetworkError::Code::notConnectedToInternet)), reach},
      {error(NetworkError(NetworkError::Code::secureConnectionFailed)), reach},
      {error(TallyvaneAPIError::unavailable()), reach},
      {error(TallyvaneAPIError::http(500, "INTERNAL_ERROR")), "Couldn\u2019t sign in. Try again."},
      {error(TallyvaneAPIError::invalidResponse()), "Couldn\u2019t sign in. Try again."},
      {error(MacSignInError::invalidCallback()), "Couldn\u2019t sign in. Try again."},
      {error(Cancelled()), "Couldn\u2019t sign in. Try again."},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(signInError(cases[i].error), cases[i].text) << "row " << i;
}

TEST(ActivityErrorTextTest, LinuxIsNeverRunningOutsideItsApplications) {
  EXPECT_FALSE(ActivityErrorText::runningOutsideApplications());
}

TEST(WorkspaceSwitchNoticeTest, AnnouncesTheTitleAndAPresentDetail) {
  FakeAnnouncer announcer;
  WorkspaceSwitchNotice{Uuid::random(), "Switched to Beta", std::nullopt, false}.announce(announcer);
  WorkspaceSwitchNotice{Uuid::random(), "Switched to Beta", "Now here.", false}.announce(announcer);
  WorkspaceSwitchNotice{Uuid::random(), "Failed", std::string(), true}.announce(announcer);
  EXPECT_EQ(announcer.spoken,
            (std::vector<std::string>{"Switched to Beta", "Switched to Beta. Now here.", "Failed. "}));
}

TEST(WorkspaceSwitchNoticeTest, EqualTextsAreStillDifferentNotices) {
  const WorkspaceSwitchNotice a{Uuid::random(), "Switched to Beta", "Now here.", false};
  const WorkspaceSwitchNotice b{Uuid::random(), "Switched to Beta", "Now here.", false};
  EXPECT_NE(a, b);
  EXPECT_EQ(a, a);
}

}  // namespace
}  // namespace tallyvane::testing
