#include "app/calendar/CalendarText.h"

#include <date/tz.h>
#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtitvfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QLocale>

#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/runtime/ThreadChecker.h"

namespace tallyvane {
namespace {

// Longer than any span the calendar shows (about 31,700 years); keeps the conversion to a whole
// number of seconds defined for every finite input.
constexpr double longestDuration = 1.0e12;

std::string utf8(const icu::UnicodeString& text) {
  std::string result;
  text.toUTF8String(result);
  return result;
}

UDate udate(Date instant) {
  return instant.unixSeconds() * 1000.0;
}

void check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("ICU could not build the ") + what + ": " + u_errorName(status));
  }
}

std::unique_ptr<icu::SimpleDateFormat> skeletonFormat(icu::DateTimePatternGenerator& generator,
                                                      const char* skeleton, const icu::Locale& locale,
                                                      const icu::TimeZone& zone) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString pattern = generator.getBestPattern(icu::UnicodeString(skeleton), status);
  check(status, "date pattern");
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  check(status, "date format");
  format->setTimeZone(zone);
  return format;
}

std::unique_ptr<icu::DateFormat> styleFormat(icu::DateFormat* made, const icu::TimeZone& zone) {
  if (made == nullptr) {
    throw std::runtime_error("ICU could not build a date format");
  }
  made->setTimeZone(zone);
  return std::unique_ptr<icu::DateFormat>(made);
}

// Texts already formatted, by the value they were formatted from: the calendar shows the same few
// durations and ranges again on every change of its state, and ICU takes far longer to format one
// than a look-up takes. Emptied when full, which a running timer's minutes reach in hours.
template <class Key>
class FormattedTexts {
 public:
  template <class Format>
  const std::string& text(const Key& key, const Format& format) {
    if (const auto found = texts_.find(key); found != texts_.end()) {
      return found->second;
    }
    std::string made = format();
    if (texts_.size() >= capacity) {
      texts_.clear();
    }
    return texts_.emplace(key, std::move(made)).first->second;
  }

 private:
  static constexpr std::size_t capacity = 512;
  std::map<Key, std::string> texts_;
};

}  // namespace

struct CalendarText::Formatters {
  Calendar calendar;
  std::string localeName;
  icu::Locale locale;
  std::unique_ptr<icu::TimeZone> zone;
  // ICU's formatters change a working calendar while they format, hence mutable.
  mutable std::unique_ptr<icu::SimpleDateFormat> hour;
  mutable std::unique_ptr<icu::DateFormat> time;
  mutable std::unique_ptr<icu::DateIntervalFormat> range;
  mutable std::unique_ptr<icu::SimpleDateFormat> button;
  mutable std::unique_ptr<icu::SimpleDateFormat> month;
  mutable std::unique_ptr<icu::DateFormat> full;
  mutable std::unique_ptr<icu::MeasureFormat> measure;
  // By the whole number a duration is shown in (minutes, or seconds as a negative number), by the
  // two ends of a range and by the instant.
  mutable FormattedTexts<std::int64_t> durations;
  mutable FormattedTexts<std::pair<double, double>> ranges;
  mutable FormattedTexts<double> hourLabels;
  mutable FormattedTexts<double> shortTimes;
  int firstWeekday = 1;
  std::vector<std::string> weekdays;  // index 1 (Sunday) to 7
  // The thread that formats first (the main thread) keeps them: ICU's formatters are not shared
  // between threads.
  [[no_unique_address]] rt::ThreadChecker formattingThread;

  Formatters(Calendar cal, std::string_view name)
      : calendar(cal), localeName(name), locale(icu::Locale::createCanonical(localeName.c_str())) {
    zone.reset(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(std::string(calendar.zone()->name())))));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    check(status, "pattern generator");
    hour = skeletonFormat(*generator, "j", locale, *zone);
    button = skeletonFormat(*generator, "EEEEMMMd", locale, *zone);
    month = skeletonFormat(*generator, "MMMMy", locale, *zone);
    time = styleFormat(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale), *zone);
    full = styleFormat(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale), *zone);
    range.reset(icu::DateIntervalFormat::createInstance(icu::UnicodeString("jm"), locale, status));
    check(status, "interval format");
    range->setTimeZone(*zone);
    measure = std::make_unique<icu::MeasureFormat>(locale, UMEASFMT_WIDTH_SHORT, status);
    check(status, "duration format");

    std::unique_ptr<icu::Calendar> localeCalendar(icu::Calendar::createInstance(locale, status));
    check(status, "locale calendar");
    firstWeekday = static_cast<int>(localeCalendar->getFirstDayOfWeek(status));
    check(status, "first weekday");
    icu::DateFormatSymbols symbols(locale, status);
    check(status, "weekday names");
    int32_t count = 0;
    const icu::UnicodeString* names =
        symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::ABBREVIATED);
    weekdays.assign(8, std::string());
    for (int32_t i = 1; i < count && i < 8; ++i) {
      weekdays[static_cast<std::size_t>(i)] = utf8(names[i]);
    }
  }

  // "1 hr, 5 min": the units that are not zero (seconds, hours, minutes), at short width.
  std::string measures(std::int64_t seconds, std::int64_t hours, std::int64_t minutes) const {
    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> parts;
    if (seconds > 0) {
      parts.emplace_back(icu::Formattable(seconds), icu::MeasureUnit::createSecond(status), status);
    }
    if (hours > 0) {
      parts.emplace_back(icu::Formattable(hours), icu::MeasureUnit::createHour(status), status);
    }
    if (minutes > 0) {
      parts.emplace_back(icu::Formattable(minutes), icu::MeasureUnit::createMinute(status), status);
    }
    icu::UnicodeString text;
    icu::FieldPosition position;
    measure->formatMeasures(parts.data(), static_cast<int32_t>(parts.size()), text, position, status);
    check(status, "duration text");
    return utf8(text);
  }

  std::string format(const icu::DateFormat& format, Date instant) const {
    icu::UnicodeString text;
    format.format(udate(instant), text);
    return utf8(text);
  }
};

CalendarText::CalendarText(Calendar calendar, std::string_view locale)
    : formatters_(std::make_shared<const Formatters>(calendar, locale)) {}

CalendarText CalendarText::current() {
  return CalendarText(Calendar::current(), QLocale().name().toStdString());
}

const Calendar& CalendarText::calendar() const {
  return formatters_->calendar;
}

const std::string& CalendarText::locale() const {
  return formatters_->localeName;
}

std::string CalendarText::hourLabel(Date instant) const {
  formatters_->formattingThread.check();
  const auto format = [&] { return formatters_->format(*formatters_->hour, instant); };
  return std::isfinite(instant.unixSeconds()) ? formatters_->hourLabels.text(instant.unixSeconds(), format)
                                              : format();
}

std::string CalendarText::shortTime(Date instant) const {
  formatters_->formattingThread.check();
  const auto format = [&] { return formatters_->format(*formatters_->time, instant); };
  return std::isfinite(instant.unixSeconds()) ? formatters_->shortTimes.text(instant.unixSeconds(), format)
                                              : format();
}

std::string CalendarText::timeRange(Date start, Date end) const {
  formatters_->formattingThread.check();
  const double from = udate(start);
  const double to = udate(end < start ? start : end);
  const auto format = [&] {
    const icu::DateInterval interval(from, to);
    icu::UnicodeString text;
    icu::FieldPosition position;
    UErrorCode status = U_ZERO_ERROR;
    formatters_->range->format(&interval, text, position, status);
    return U_FAILURE(status) ? shortTime(start) : utf8(text);
  };
  if (!std::isfinite(from) || !std::isfinite(to)) {
    return format();
  }
  return formatters_->ranges.text({from, to}, format);
}

std::string CalendarText::dateButton(Date instant) const {
  formatters_->formattingThread.check();
  return formatters_->format(*formatters_->button, instant);
}

std::string CalendarText::monthTitle(Date instant) const {
  formatters_->formattingThread.check();
  return formatters_->format(*formatters_->month, instant);
}

std::string CalendarText::fullDate(Date instant) const {
  formatters_->formattingThread.check();
  return formatters_->format(*formatters_->full, instant);
}

std::string CalendarText::fullDate(Calendar::Day day) const {
  const date::local_seconds noon =
      date::local_days(date::year(day.year) / date::month(day.month) / date::day(day.day)) +
      std::chrono::hours(12);
  const date::sys_seconds instant = calendar().zone()->to_sys(noon, date::choose::earliest);
  return fullDate(Date::fromUnix(static_cast<double>(instant.time_since_epoch().count())));
}

std::string CalendarText::duration(double seconds) const {
  formatters_->formattingThread.check();
  if (!std::isfinite(seconds)) {
    throw std::domain_error("a duration must be a finite number of seconds");
  }
  const double bounded = std::fmin(std::fmax(seconds, -longestDuration), longestDuration);
  if (bounded < 60) {
    const auto whole = static_cast<std::int64_t>(std::fmax(std::ceil(bounded), 1.0));
    return formatters_->durations.text(-whole, [&] { return formatters_->measures(whole, 0, 0); });
  }
  const auto whole = static_cast<std::int64_t>(std::trunc(bounded));
  const auto minutes = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(whole) / 60.0));
  return formatters_->durations.text(minutes,
                                     [&] { return formatters_->measures(0, minutes / 60, minutes % 60); });
}

int CalendarText::firstWeekday() const {
  return formatters_->firstWeekday;
}

std::string CalendarText::shortWeekday(int weekday) const {
  if (weekday < 1 || weekday > 7) {
    return {};
  }
  return formatters_->weekdays[static_cast<std::size_t>(weekday)];
}

}  // namespace tallyvane
