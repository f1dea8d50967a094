#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/Calendar.h"
#include "foundation/Date.h"

namespace tallyvane {

// The day calendar's locale texts: hour labels, times, time ranges, dates and durations, in one
// locale and one time zone, formatted by ICU (Qt 6.4's QLocale has no skeletons, intervals or
// duration units). The formatters are built once; main thread only, since ICU's formatters keep
// a working calendar of their own. Copies share them.
//
// ICU writes the locale's own spacing: in English a narrow no-break space before "AM"/"PM" and
// thin spaces around the range dash.
class CalendarText {
 public:
  // `locale` is an ICU or BCP 47 locale name ("en_US", "de-DE"); an unknown one falls back to
  // ICU's root data.
  CalendarText(Calendar calendar, std::string_view locale);
  // The user's calendar (the local zone) in Qt's default locale.
  static CalendarText current();

  const Calendar& calendar() const;
  const std::string& locale() const;

  // "3 PM": the hour alone, as the locale writes an hour (skeleton "j").
  std::string hourLabel(Date instant) const;
  // "9:05 AM": the locale's short time.
  std::string shortTime(Date instant) const;
  // "9:05 – 10:30 AM": hours and minutes of both ends, shared parts written once. An end before
  // the start is read as the start.
  std::string timeRange(Date start, Date end) const;
  // "Wednesday, Dec 16": full weekday, abbreviated month, day.
  std::string dateButton(Date instant) const;
  // "December 2026": full month name and year.
  std::string monthTitle(Date instant) const;
  // "Wednesday, December 16, 2026": the locale's complete date without time.
  std::string fullDate(Date instant) const;
  // The same for a calendar day as the user names it (read at its local noon, which every day has).
  std::string fullDate(Calendar::Day day) const;

  // "45 sec", "5 min", "1 hr, 5 min", "2 hr". Below a minute: the seconds rounded up, at least 1.
  // From a minute on: whole seconds as hours and minutes, the minutes rounded to the nearest
  // (ties to even), zero units left out. Throws std::domain_error for a non-finite value, which
  // has no whole number of seconds.
  std::string duration(double seconds) const;

  // The first day of the week, 1 (Sunday) to 7 (Saturday).
  int firstWeekday() const;
  // The short stand-alone weekday name of `weekday`, 1 (Sunday) to 7 (Saturday).
  std::string shortWeekday(int weekday) const;

 private:
  struct Formatters;
  std::shared_ptr<const Formatters> formatters_;
};

}  // namespace tallyvane
