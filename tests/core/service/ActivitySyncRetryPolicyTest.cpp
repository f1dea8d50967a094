#include "service/ActivitySyncRetryPolicy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "activity/ClassificationError.h"
#include "activity/TallyvaneAPIError.h"
#include "foundation/Cancelled.h"
#include "foundation/NetworkError.h"
#include "service/ActivityContextSyncSchedule.h"

namespace tallyvane {
namespace {

namespace Policy = ActivitySyncRetryPolicy;
using Code = NetworkError::Code;

TEST(ActivitySyncRetryPolicyTest, TransportFailuresAreTheUnreachableKindsOnly) {
  const Code transport[] = {Code::timedOut,
                            Code::notConnectedToInternet,
                            Code::networkConnectionLost,
                            Code::cannotConnectToHost,
                            Code::cannotFindHost,
                            Code::dnsLookupFailed,
                            Code::dataNotAllowed,
                            Code::internationalRoamingOff,
                            Code::callIsActive,
                            Code::resourceUnavailable};
  for (Code code : transport) {
    EXPECT_TRUE(Policy::isTransportFailure(NetworkError(code))) << static_cast<int>(code);
  }
  for (Code code : {Code::badURL, Code::unsupportedURL, Code::secureConnectionFailed, Code::badServerResponse,
                    Code::cannotDecodeContent, Code::unknown}) {
    EXPECT_FALSE(Policy::isTransportFailure(NetworkError(code))) << static_cast<int>(code);
  }
  EXPECT_TRUE(Policy::isTransportFailure(TallyvaneAPIError::unavailable()));
  EXPECT_FALSE(Policy::isTransportFailure(TallyvaneAPIError::http(503, "HTTP_ERROR")));
  EXPECT_FALSE(Policy::isTransportFailure(TallyvaneAPIError::invalidResponse()));
  EXPECT_FALSE(Policy::isTransportFailure(ClassificationError::http(503)));
  EXPECT_FALSE(Policy::isTransportFailure(Cancelled()));
}

TEST(ActivitySyncRetryPolicyTest, AuthenticationFailuresAre401And403OfEitherType) {
  EXPECT_TRUE(Policy::isAuthenticationFailure(TallyvaneAPIError::http(401, "AUTHENTICATION_REQUIRED")));
  EXPECT_TRUE(Policy::isAuthenticationFailure(TallyvaneAPIError::http(403, "HTTP_ERROR")));
  EXPECT_TRUE(Policy::isAuthenticationFailure(ClassificationError::http(403)));
  EXPECT_FALSE(Policy::isAuthenticationFailure(TallyvaneAPIError::http(404, "HTTP_ERROR")));
  EXPECT_FALSE(Policy::isAuthenticationFailure(TallyvaneAPIError::missingToken()));
  EXPECT_FALSE(Policy::isAuthenticationFailure(NetworkError(Code::timedOut)));
}

TEST(ActivitySyncRetryPolicyTest, AvailabilityDelayTable) {
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    std::function<std::exception_ptr()> error;
    std::int64_t failures;
    std::optional<double> expected;
  } cases[] = {
      {[] { return std::make_exception_ptr(TallyvaneAPIError::http(503, "HTTP_ERROR", 7200)); }, 3, 7200},
      {[] { return std::make_exception_ptr(TallyvaneAPIError::http(429, "RATE_LIMITED")); }, 0, 60},
      {[] { return std::make_exception_ptr(TallyvaneAPIError::http(429, "RATE_LIMITED", 10)); }, 1, 60},
      {[] { return std::make_exception_ptr(TallyvaneAPIError::http(500, "HTTP_ERROR", -5)); }, 2, 120},
      {[=] { return std::make_exception_ptr(TallyvaneAPIError::http(500, "HTTP_ERROR", infinity)); }, 2, 120},
      {[] { return std::make_exception_ptr(TallyvaneAPIError::http(408, "HTTP_ERROR")); }, 3, 240},
      {[] { return std::make_exception_ptr(TallyvaneAPIError::http(599, "HTTP_ERROR")); }, 5, 960},
      {[] { return std::make_exception_ptr(TallyvaneAPIError::http(404, "HTTP_ERROR")); }, 1, std::nullopt},
      {[] { return std::make_exception_ptr(TallyvaneAPIError::http(401, "HTTP_ERROR", 60)); }, 1,
       std::nullopt},
      {[] { return std::make_exception_ptr(TallyvaneAPIError::http(600, "HTTP_ERROR")); }, 1, std::nullopt},
      {[] { return std::make_exception_ptr(NetworkError(Code::timedOut)); }, 10, 3600},
      {[] { return std::make_exception_ptr(NetworkError(Code::secureConnectionFailed)); }, 1, std::nullopt},
      {[] { return std::make_exception_ptr(TallyvaneAPIError::unavailable()); }, 4, 480},
      {[] { return std::make_exception_ptr(TallyvaneAPIError::unavailable()); }, 6, 1920},
      {[] { return std::make_exception_ptr(TallyvaneAPIError::unavailable()); }, -3, 60},
      {[] { return std::make_exception_ptr(ClassificationError::http(502)); }, 3, 240},
      {[] { return std::make_exception_ptr(ClassificationError::http(502, 9000)); }, 7, 9000},
      {[] { return std::make_exception_ptr(ClassificationError::http(400)); }, 1, std::nullopt},
      {[] { return std::make_exception_ptr(ClassificationError::invalidResponse()); }, 1, std::nullopt},
      {[] { return std::make_exception_ptr(TallyvaneAPIError::invalidResponse()); }, 1, std::nullopt},
      {[] { return std::make_exception_ptr(Cancelled()); }, 1, std::nullopt},
  };
  int row = 0;
  for (const auto& c : cases) {
    try {
      std::rethrow_exception(c.error());
    } catch (const std::exception& error) {
      EXPECT_EQ(Policy::availabilityDelay(error, c.failures), c.expected) << "row " << row;
    }
    ++row;
  }
}

class RecordFailureTest : public ::testing::Test {
 protected:
  const Date now{800'000'000};
  Observation observation = Observation::make(Date(0), Date(10), "Editor", "org.example.editor", "", "text",
                                              std::nullopt, TrackingDisposition::review);
};

TEST_F(RecordFailureTest, AvailabilityFailureKeepsTheAttemptAndWaits) {
  for (std::int64_t attempts : {0, 3}) {
    observation.attempts = attempts;
    Policy::recordFailure(TallyvaneAPIError::http(503, "HTTP_ERROR"), observation, 2, now);
    EXPECT_EQ(observation.attempts, std::max<std::int64_t>(attempts - 1, 0));
    EXPECT_EQ(observation.nextAttempt, now + 120);
    EXPECT_EQ(observation.failure, TallyvaneAPIError::http(503, "HTTP_ERROR").userText());
  }
}

TEST_F(RecordFailureTest, InvalidAnswerBacksOffUntilTheFifthAttempt) {
  const std::pair<std::int64_t, std::optional<double>> cases[] = {
      {0, 30}, {2, 120}, {4, 480}, {5, std::nullopt}, {9, std::nullopt}};
  for (const auto& [attempts, wait] : cases) {
    observation.attempts = attempts;
    observation.nextAttempt = Date(1);
    Policy::recordFailure(ClassificationError::invalidResponse(), observation, 0, now);
    EXPECT_EQ(observation.attempts, wait ? attempts : 5) << attempts;
    EXPECT_EQ(observation.nextAttempt, wait ? std::optional(now + *wait) : std::nullopt) << attempts;
  }
  observation.attempts = 2;
  Policy::recordFailure(TallyvaneAPIError::invalidResponse(), observation, 0, now);
  EXPECT_EQ(observation.nextAttempt, now + 120);
  EXPECT_EQ(observation.failure, TallyvaneAPIError::invalidResponse().userText());
}

TEST_F(RecordFailureTest, OtherFailuresGiveUpAtOnce) {
  for (const auto& error : {TallyvaneAPIError::http(401, "AUTHENTICATION_REQUIRED"),
                            TallyvaneAPIError::invalidRequest(), TallyvaneAPIError::missingToken()}) {
    observation.attempts = 1;
    observation.nextAttempt = now;
    Policy::recordFailure(error, observation, 0, now);
    EXPECT_EQ(observation.attempts, 5);
    EXPECT_EQ(observation.nextAttempt, std::nullopt);
    EXPECT_EQ(observation.failure, error.userText());
  }
  observation.attempts = 0;
  Policy::recordFailure(ClassificationError::missingKey(), observation, 0, now);
  EXPECT_EQ(observation.attempts, 5);
}

TEST(ActivityContextSyncScheduleTest, NewScheduleIsDueAndSuccessWaitsFiveMinutes) {
  ActivityContextSyncSchedule schedule;
  const Date now(1'000);
  EXPECT_TRUE(schedule.isDue(Date::distantPast(), false));
  EXPECT_EQ(schedule.failures(), 0);
  schedule.succeeded(now);
  EXPECT_EQ(schedule.nextAttempt(), now + 300);
  EXPECT_FALSE(schedule.isDue(now + 299, false));
  EXPECT_TRUE(schedule.isDue(now + 300, false));
  // A wake makes a success of at least 15 seconds ago due early.
  EXPECT_FALSE(schedule.isDue(now + 10, true));
  EXPECT_TRUE(schedule.isDue(now + 15, true));
}

TEST(ActivityContextSyncScheduleTest, FailuresBackOffCountUpToSevenAndBlockWakes) {
  ActivityContextSyncSchedule schedule;
  const Date now(5'000);
  schedule.succeeded(now - 1'000);
  const double waits[] = {60, 120, 240, 480, 960, 1920, 3600, 3600, 3600};
  for (double wait : waits) {
    schedule.failed(TallyvaneAPIError::unavailable(), now);
    EXPECT_EQ(schedule.nextAttempt(), now + wait);
  }
  EXPECT_EQ(schedule.failures(), 7);
  EXPECT_FALSE(schedule.isDue(now + 1, true));

  schedule.failed(TallyvaneAPIError::http(503, "HTTP_ERROR", 9'000), now);
  EXPECT_EQ(schedule.nextAttempt(), now + 9'000);
  schedule.failed(TallyvaneAPIError::invalidResponse(), now);
  EXPECT_EQ(schedule.nextAttempt(), now + 300);

  ActivityContextSyncSchedule once;
  once.succeeded(now - 1'000);
  once.failed(TallyvaneAPIError::invalidResponse(), now);
  EXPECT_EQ(once.failures(), 1);
  EXPECT_FALSE(once.isDue(now + 10, true));
  once.succeeded(now + 20);
  EXPECT_EQ(once.failures(), 0);
}

}  // namespace
}  // namespace tallyvane
