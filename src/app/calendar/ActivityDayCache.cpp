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
  std::vector<const ActivityEpisode*> reaching;
  std::size_t slices = 0;
  for (const ActivityEpisode& episode : episodes) {
    if (!episode.intervals.empty() && !(episode.end() < interval.start || interval.end < episode.start())) {
      reaching.push_back(&episode);
      slices += episode.intervals.size();
    }
  }
  std::vector<ActivityEpisode> touching;
  touching.reserve(reaching.size());
  std::unordered_set<Uuid> referenced;
  referenced.reserve(slices);
  for (const ActivityEpisode* episode : reaching) {
    for (const ActivityEpisodeInterval& slice : episode->intervals) {
      referenced.insert(slice.observationID);
    }
    touching.push_back(*episode);
  }
  // The observations stay in the shared list, which outlives the build: the day reads them there.
  ActivityDay::Records held;
  held.reserve(referenced.size());
  for (const Observation& observation : observations) {
    if (referenced.contains(observation.id)) {
      held[observation.id] = &observation;  // a later duplicate replaces an earlier one
    }
  }
  return ActivityDay::fromRecords(interval, touching, held, projects);
}

}  // namespace tallyvane
