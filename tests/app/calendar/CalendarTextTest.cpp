#include "app/calendar/CalendarText.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QLocale>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "CalendarFixtures.h"

namespace tallyvane {
namespace {

using testing::berlin;
using testing::local;
using testing::plain;

// ICU's and Qt's defaults are pinned, so nothing depends on the machine's language or zone.
class CalendarTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Asia/Tokyo"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  CalendarText english{berlin(), "en_US"};
  CalendarText german{berlin(), "de_DE"};
};

TEST_F(CalendarTextTest, TimesAndDatesFollowTheLocaleInTheCalendarsZone) {
  const Date morning = local(berlin(), 2026, 12, 16, 9, 5);
  const Date later = local(berlin(), 2026, 12, 16, 10, 30);
  const Date afternoon = local(berlin(), 2026, 12, 16, 15, 0);
  const struct {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"hour label", english.hourLabel(afternoon), "3 PM"},
      {"short time", english.shortTime(morning), "9:05 AM"},
      {"range sharing AM", english.timeRange(morning, later), "9:05 – 10:30 AM"},
      {"range across noon", english.timeRange(morning, afternoon), "9:05 AM – 3:00 PM"},
      {"range ending before it starts", english.timeRange(later, morning), "10:30 AM"},
      {"date button", english.dateButton(morning), "Wednesday, Dec 16"},
      {"month title", english.monthTitle(morning), "December 2026"},
      {"full date", english.fullDate(morning), "Wednesday, December 16, 2026"},
      {"full date of a calendar day", english.fullDate(Calendar::Day{2026, 3, 29}), "Sunday, March 29, 2026"},
      {"German hour label", german.hourLabel(afternoon), "15 Uhr"},
      {"German short time", german.shortTime(morning), "09:05"},
      {"German range", german.timeRange(morning, later), "09:05–10:30 Uhr"},
      {"German month title", german.monthTitle(morning), "Dezember 2026"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plain(c.text), c.expected);
  }
}

TEST_F(CalendarTextTest, WeekStartsAndNamesFollowTheLocale) {
  EXPECT_EQ(english.firstWeekday(), 1);
  EXPECT_EQ(german.firstWeekday(), 2);
  EXPECT_EQ(english.shortWeekday(1), "Sun");
  EXPECT_EQ(english.shortWeekday(2), "Mon");
  EXPECT_EQ(german.shortWeekday(2), "Mo");
  EXPECT_EQ(english.shortWeekday(0), "");
  EXPECT_EQ(english.shortWeekday(8), "");
}

TEST_F(CalendarTextTest, TheCurrentTextsUseQtsDefaultLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(CalendarText::current().locale(), "de_DE");
}

TEST_F(CalendarTextTest, DurationsRoundAsTheCalendarShowsThem) {
  const struct {
    double seconds;
    const char* expected;
  } cases[] = {
      {0, "1 sec"},          {-5, "1 sec"},
      {45, "45 sec"},        {59.2, "60 sec"},
      {59.5, "60 sec"},      {60, "1 min"},
      {300, "5 min"},        {3570, "1 hr"},
      {3900, "1 hr, 5 min"}, {7200, "2 hr"},
      {7229, "2 hr"},        {7230, "2 hr"},
      {7290, "2 hr, 2 min"}, {1.0e300, "277,777,777 hr, 47 min"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(plain(english.duration(c.seconds)), c.expected);
  }
  EXPECT_EQ(plain(german.duration(3900)), "1 Std., 5 Min.");
}

TEST_F(CalendarTextTest, NonFiniteDurationsAreRefused) {
  for (double seconds : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(english.duration(seconds), std::domain_error);
  }
}

}  // namespace
}  // namespace tallyvane
