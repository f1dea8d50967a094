#include "activity/RetryPolicy.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "activity/ClassificationError.h"
#include "activity/TallyvaneAPIError.h"
#include "foundation/NetworkError.h"

namespace tallyvane {
namespace {

constexpr double httpDate = 1445412480;  // Wed, 21 Oct 2015 07:28:00 GMT in Unix seconds

TEST(RetryAfter, ReadsSecondsAndHttpDates) {
  const Date now = Date::fromUnix(httpDate - 90);
  const struct {
    std::optional<std::string_view> value;
    std::optional<double> wait;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"120", 120},
      {"-5", 0},
      {"1.5", 1.5},
      {"+2", 2},
      {".5", 0.5},
      {"1e3", 1000},
      {"2.5E-1", 0.25},
      {"0", 0},
      {"", std::nullopt},
      {" 30", std::nullopt},
      {"30 ", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e400", std::nullopt},
      {"0x10", std::nullopt},
      {"1,5", std::nullopt},
      {"1e", std::nullopt},
      {"Wed, 21 Oct 2015 07:28:00 GMT", 90},
      {"Wed, 21 Oct 2015 07:28:00 UTC", 90},
      {"Wed, 21 Oct 2015 07:29:30 GMT", 180},
      {"Fri, 31 Dec 1999 23:59:59 GMT", 0},  // long past
      {"Wed, 21 Oct 2015 07:28:00 PST", std::nullopt},
      {"Wed, 21 Oct 2015 07:28:00", std::nullopt},
      {" Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt},
      {"Wed, 21 Oct 2015 07:28:00 GMT ", std::nullopt},
      {"Wed, 21 oct 2015 07:28:00 GMT", std::nullopt},
      {"Wed, 31 Feb 2015 07:28:00 GMT", std::nullopt},
      {"Wed, 21 Oct 2015 24:00:00 GMT", std::nullopt},
      {"Wednesday, 21-Oct-15 07:28:00 GMT", std::nullopt},
      {"Wed Oct 21 07:28:00 2015", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RetryPolicy::retryAfter(c.value, now), c.wait) << c.value.value_or("(absent)");
  }
}

TEST(RetryAfter, ReadsTheHttpDateOfTheStandardsExample) {
  const Date earlier = Date::fromUnix(946684799 - 3600.5);  // an hour and a half-second before
  EXPECT_EQ(RetryPolicy::retryAfter("Fri, 31 Dec 1999 23:59:59 GMT", earlier), 3600.5);
  EXPECT_EQ(RetryPolicy::retryAfter("120", earlier), 120);
}

TEST(RetryDelay, BacksOffOnlyForTransientFailures) {
  using Code = NetworkError::Code;
  const struct {
    const char* name;
    std::exception_ptr error;
    int attempt;
    std::optional<double> delay;
  } cases[] = {
      {"503 with a longer Retry-After", std::make_exception_ptr(ClassificationError::http(503, 600)), 1, 600},
      {"503 with a shorter Retry-After", std::make_exception_ptr(ClassificationError::http(503, 10)), 2, 120},
      {"503 without Retry-After", std::make_exception_ptr(ClassificationError::http(503)), 1, 60},
      {"529 at the last attempt", std::make_exception_ptr(ClassificationError::http(529)), 4, 480},
      {"503 at attempt 5", std::make_exception_ptr(ClassificationError::http(503)), 5, std::nullopt},
      {"503 at attempt 7", std::make_exception_ptr(ClassificationError::http(503)), 7, std::nullopt},
      {"400", std::make_exception_ptr(ClassificationError::http(400)), 0, std::nullopt},
      {"401", std::make_exception_ptr(ClassificationError::http(401)), 0, std::nullopt},
      {"404", std::make_exception_ptr(ClassificationError::http(404)), 0, std::nullopt},
      {"invalid answer", std::make_exception_ptr(ClassificationError::invalidResponse()), 0, std::nullopt},
      {"missing key", std::make_exception_ptr(ClassificationError::missingKey()), 0, std::nullopt},
      {"timed out", std::make_exception_ptr(NetworkError(Code::timedOut)), 0, 30},
      {"timed out at the last attempt", std::make_exception_ptr(NetworkError(Code::timedOut)), 4, 480},
      {"DNS lookup failed", std::make_exception_ptr(NetworkError(Code::dnsLookupFailed)), 1, 60},
      {"secure connection failed", std::make_exception_ptr(NetworkError(Code::secureConnectionFailed)), 0,
       std::nullopt},
      {"service 503", std::make_exception_ptr(TallyvaneAPIError::http(503, "HTTP_ERROR")), 0, std::nullopt},
      {"service unavailable", std::make_exception_ptr(TallyvaneAPIError::unavailable()), 0, std::nullopt},
      {"other error", std::make_exception_ptr(std::runtime_error("disk full")), 0, std::nullopt},
      {"not an exception", std::make_exception_ptr(42), 0, std::nullopt},
      {"no error", nullptr, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RetryPolicy::delay(c.error, c.attempt), c.delay) << c.name;
  }
  EXPECT_EQ(RetryPolicy::delay(NetworkError(Code::cannotConnectToHost), 3), 240);
}

}  // namespace
}  // namespace tallyvane
