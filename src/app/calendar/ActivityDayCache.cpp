#include "app/calendar/ActivityDayCache.h"

#include <unordered_set>

namespace tallyvane {

const ActivityDay& ActivityDayCache::day(DateInterval interval, std::int64_t revision, const Builder& build) {
  const Key key{interval.start, revision};
  if (!cached_ || key_ != key) {
    cached_.emplace(build(interval));
    key_ = key;
  }
  return *cached_;
}

ActivityDay buildActivityDay(DateInterval interval, const EpisodeList& episodes,
                             const ObservationList& observations, const std::vector<WorkProject>& projects) {
  std::vector<ActivityEpisode> touching;
  std::unordered_set<Uuid> referenced;
  for (const ActivityEpisode& episode : episodes) {
    if (episode.intervals.empty() || episode.end() < interval.start || interval.end < episode.start()) {
      continue;
    }
    for (const ActivityEpisodeInterval& slice : episode.intervals) {
      referenced.insert(slice.observationID);
    }
    touching.push_back(episode);
  }
  std::vector<Observation> held;
  for (const Observation& observation : observations) {
    if (referenced.contains(observation.id)) {
      held.push_back(observation);
    }
  }
  return ActivityDay(interval, touching, held, projects);
}

}  // namespace tallyvane
