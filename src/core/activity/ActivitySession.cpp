#include "activity/ActivitySession.h"

#include <algorithm>
#include <cstddef>

#include "activity/ActivityEpisodePolicy.h"

namespace tallyvane {

std::vector<ActivitySession> ActivitySession::group(const std::vector<ActivityEpisode>& episodes,
                                                    DateInterval day, double maxSpan, double maxGap) {
  struct Keyed {
    Date start;
    Date end;
    const ActivityEpisode* episode;
  };
  std::vector<Keyed> sorted;
  sorted.reserve(episodes.size());
  for (const auto& episode : episodes) {
    sorted.push_back({episode.start(), episode.end(), &episode});
  }
  // Ties on start go to the smaller identifier; Uuid's byte order is the order of its upper-case text.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Keyed& a, const Keyed& b) {
    if (a.start != b.start) {
      return a.start < b.start;
    }
    return a.episode->id < b.episode->id;
  });

  std::vector<ActivitySession> sessions;
  std::vector<ActivityEpisode> current;
  Date groupStart;
  Date lastEnd;
  for (const Keyed& keyed : sorted) {
    if (!(keyed.end > day.start && keyed.start < day.end)) {
      continue;
    }
    if (!current.empty()) {
      // Measured from the episode added last, not from the latest end in the group.
      const double gap = keyed.start - lastEnd;
      const double span = keyed.end - groupStart;
      if (gap > maxGap || span > maxSpan) {
        sessions.push_back(ActivitySession(std::move(current)));
        current.clear();
      }
    }
    if (current.empty()) {
      groupStart = keyed.start;
    }
    current.push_back(*keyed.episode);
    lastEnd = keyed.end;
  }
  if (!current.empty()) {
    sessions.push_back(ActivitySession(std::move(current)));
  }
  return sessions;
}

Date ActivitySession::end() const {
  Date latest = Date::distantPast();
  for (const auto& episode : episodes_) {
    latest = max(latest, episode.end());
  }
  return latest;
}

double ActivitySession::duration() const {
  std::vector<DateInterval> covered;
  for (const auto& episode : episodes_) {
    for (const auto& slice : episode.intervals) {
      covered.push_back(slice.dateInterval());
    }
  }
  double total = 0;
  for (const DateInterval& interval : DateIntervals::unionOf(covered)) {
    total += interval.duration();
  }
  return total;
}

}  // namespace tallyvane
