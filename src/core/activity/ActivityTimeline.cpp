#include "activity/ActivityTimeline.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "foundation/Iso8601.h"

namespace tallyvane::ActivityTimeline {
namespace {

// The longest gap between two observations that still continues a run.
constexpr double joiningGap = 1.0;

std::optional<DateInterval> dayOf(std::optional<Date> date, const Calendar& calendar) {
  return date ? calendar.dayInterval(*date) : std::nullopt;
}

// The observations with time inside the day, by start; equal starts keep their given order.
std::vector<const Observation*> visibleByStart(const std::vector<Observation>& observations,
                                               const std::optional<DateInterval>& day) {
  std::vector<const Observation*> kept;
  kept.reserve(observations.size());
  for (const Observation& observation : observations) {
    if (bounds(observation, day).duration() > 0) {
      kept.push_back(&observation);
    }
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Observation* a, const Observation* b) { return a->start < b->start; });
  return kept;
}

// What an observation means; a run continues only while this stays the same.
struct Meaning {
  TrackingDisposition disposition;
  std::string category;
  std::optional<std::string> projectID;
  std::string application;

  explicit Meaning(const Observation& o)
      : disposition(o.effectiveDisposition()),
        category(o.effectiveCategory()),
        projectID(o.effectiveProjectID()),
        application(o.application) {}
  bool operator==(const Meaning&) const = default;
};

// Shortest text that reads back to the same double, always with a fraction ("15.0", "0.001").
std::string secondsText(double seconds) {
  char buffer[512];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
  std::string text = error == std::errc() ? std::string(buffer, end) : std::to_string(seconds);
  if (text.find('.') == std::string::npos) {
    text += ".0";
  }
  return text;
}

// Quoted, with a leading apostrophe on anything a spreadsheet would read as a formula.
std::string cell(std::string_view value) {
  std::string text = "\"";
  if (!value.empty() && std::string_view("=+-@\t\r\n").find(value.front()) != std::string_view::npos) {
    text += '\'';
  }
  for (const char c : value) {
    text += c;
    if (c == '"') {
      text += '"';
    }
  }
  text += '"';
  return text;
}

}  // namespace

DateInterval bounds(const Observation& observation, const std::optional<DateInterval>& day) {
  return observation.bounds(day);
}

std::vector<ActivitySegment> segments(const std::vector<Observation>& observations, std::optional<Date> date,
                                      const Calendar& calendar) {
  const std::optional<DateInterval> day = dayOf(date, calendar);
  std::vector<ActivitySegment> built;
  std::optional<Meaning> meaning;  // of the last segment's first record
  for (const Observation* observation : visibleByStart(observations, day)) {
    if (!built.empty()) {
      const double gap = observation->start - built.back().end();
      if (gap >= 0 && gap <= joiningGap && Meaning(*observation) == *meaning) {
        built.back().records.push_back(*observation);
        continue;
      }
    }
    built.push_back(ActivitySegment{{*observation}, day});
    meaning.emplace(built.back().records.front());
  }
  std::reverse(built.begin(), built.end());
  return built;
}

std::string csv(const std::vector<Observation>& observations, const std::vector<WorkProject>& projects,
                std::optional<Date> date, const Calendar& calendar) {
  const std::optional<DateInterval> day = dayOf(date, calendar);
  std::string text = "start,end,seconds,application,category,disposition,project,source\r\n";
  for (const Observation* observation : visibleByStart(observations, day)) {
    const DateInterval clipped = bounds(*observation, day);
    const std::optional<WorkProject> project = observation->effectiveProject(projects);
    const bool corrected = observation->corrections && !observation->corrections->empty();
    const std::string fields[] = {
        Iso8601::format(clipped.start),
        Iso8601::format(clipped.end),
        secondsText(clipped.duration()),
        observation->application,
        observation->effectiveCategory(),
        std::string(TrackingDispositions::rawValue(observation->effectiveDisposition())),
        project ? project->name : std::string(),
        corrected ? "user-corrected" : "observed/inferred",
    };
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      if (i > 0) {
        text += ',';
      }
      text += cell(fields[i]);
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace tallyvane::ActivityTimeline
