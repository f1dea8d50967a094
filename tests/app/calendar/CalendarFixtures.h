#pragma once

#include <date/tz.h>

#include <string>
#include <utility>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "activity/Observation.h"
#include "foundation/Calendar.h"
#include "foundation/Date.h"
#include "support/DayModelFixtures.h"

namespace tallyvane::testing {

// The calendar tests' zone: Europe/Berlin, whose clocks change on 2026-03-29 (23 hours) and
// 2026-10-25 (25 hours).
inline const Calendar& berlin() {
  static const Calendar calendar = Calendar::named("Europe/Berlin");
  return calendar;
}

// The instant a wall clock in `calendar`'s zone shows; the earlier one where the clocks go back.
inline Date local(const Calendar& calendar, int year, unsigned month, unsigned day, int hour = 0,
                  int minute = 0, int second = 0) {
  const date::local_seconds wall = date::local_days(date::year(year) / date::month(month) / date::day(day)) +
                                   std::chrono::hours(hour) + std::chrono::minutes(minute) +
                                   std::chrono::seconds(second);
  const date::sys_seconds instant = calendar.zone()->to_sys(wall, date::choose::earliest);
  return Date::fromUnix(static_cast<double>(instant.time_since_epoch().count()));
}

// One session of a test day: one observation of `application` and one episode over it.
struct SessionSpec {
  SessionSpec(int n, Date from, double length, std::string summaryTitle,
              std::string categoryName = "development", std::string applicationName = "Editor",
              std::string identifier = "")
      : number(n),
        start(from),
        seconds(length),
        title(std::move(summaryTitle)),
        category(std::move(categoryName)),
        application(std::move(applicationName)),
        bundleIdentifier(std::move(identifier)) {}

  int number;
  Date start;
  double seconds;
  std::string title;  // empty: still being summarised
  std::string category;
  std::string application;
  std::string bundleIdentifier;
};

struct DayData {
  std::vector<Observation> observations;
  std::vector<ActivityEpisode> episodes;
};

inline DayData dayData(const std::vector<SessionSpec>& sessions) {
  DayData data;
  for (const SessionSpec& spec : sessions) {
    Observation observation = classifiedObservation(spec.number, spec.start, spec.start + spec.seconds,
                                                    spec.application, spec.category);
    observation.bundleIdentifier = spec.bundleIdentifier;
    data.observations.push_back(observation);
    ActivityEpisode episode = ActivityEpisode::make(uuidNumber(1000 + spec.number),
                                                    {{observation.id, spec.start, spec.start + spec.seconds}},
                                                    ActivityEpisodeState::queued);
    if (!spec.title.empty()) {
      episode.state = ActivityEpisodeState::complete;
      episode.result =
          ActivityEpisodeResult{spec.title, spec.title + ".", {}, "model", "1", 0, 0, spec.start};
    }
    data.episodes.push_back(std::move(episode));
  }
  return data;
}

// ICU writes narrow no-break and thin spaces around "AM"/"PM" and the range dash; tests compare
// with plain spaces.
inline std::string plain(std::string text) {
  for (const std::string wide : {"\u202F", "\u2009", "\u00A0"}) {
    for (std::size_t at = text.find(wide); at != std::string::npos; at = text.find(wide, at)) {
      text.replace(at, wide.size(), " ");
    }
  }
  return text;
}

}  // namespace tallyvane::testing
