#pragma once

#include <date/tz.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "activity/Observation.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"
#include "support/NumberedUuid.h"

namespace tallyvane::episodefixtures {

// The instant of a local wall-clock time in `zone`; an ambiguous time picks its earlier instant.
inline Date localTime(const std::string& zone, int year, unsigned month, unsigned day, int hour, int minute,
                      double second = 0) {
  const double whole = std::floor(second);
  const date::local_seconds local = date::local_days(date::year(year) / month / day) +
                                    std::chrono::hours(hour) + std::chrono::minutes(minute) +
                                    std::chrono::seconds(static_cast<std::int64_t>(whole));
  const auto sys = date::locate_zone(zone)->to_sys(local, date::choose::earliest);
  return Date::fromUnix(static_cast<double>(sys.time_since_epoch().count()) + (second - whole));
}

// A time on 2026-06-01 in UTC, for tests that are not about zones.
inline Date utc(int hour, int minute, double second = 0) {
  return localTime("UTC", 2026, 6, 1, hour, minute, second);
}

// Identifiers whose text starts with the given digit ("1" gives 10000000-0000-4000-8000-00000000000n).
inline Uuid id(int n) {
  return numberedUuid(n, static_cast<std::uint8_t>(n << 4));
}

// Deterministic new identifiers, counting up from 0xE0.
struct CountingIDs {
  int next = 0xE0;
  Uuid operator()() { return numberedUuid(next++, 0xEE); }
};

inline Observation observation(Uuid observationID, Date start, Date end,
                               TrackingDisposition disposition = TrackingDisposition::work) {
  Observation result;
  result.id = observationID;
  result.start = start;
  result.end = end;
  result.application = "Editor";
  result.bundleIdentifier = "org.example.editor";
  result.windowTitle = "notes.txt";
  result.text = "text";
  result.disposition = disposition;
  return result;
}

inline ActivityEpisode episode(Uuid episodeID, std::vector<ActivityEpisodeInterval> slices,
                               ActivityEpisodeState state = ActivityEpisodeState::collecting) {
  return ActivityEpisode::make(episodeID, std::move(slices), state);
}

}  // namespace tallyvane::episodefixtures

namespace tallyvane {

// Readable failure output: seconds since the reference date and the identifier's first group.
inline void PrintTo(const ActivityEpisodeInterval& slice, std::ostream* out) {
  *out << "(" << slice.observationID.string().substr(0, 8) << " " << std::fixed
       << slice.start.secondsSinceReferenceDate() << "-" << slice.end.secondsSinceReferenceDate() << ")";
}

inline void PrintTo(const DateInterval& interval, std::ostream* out) {
  *out << "(" << interval.start.secondsSinceReferenceDate() << "-" << interval.end.secondsSinceReferenceDate()
       << ")";
}

}  // namespace tallyvane
