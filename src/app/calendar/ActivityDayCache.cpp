#include "app/calendar/ActivityDayCache.h"

#include <utility>

namespace tallyvane {
namespace {

bool reaches(const ActivityEpisode& episode, DateInterval interval) {
  return !episode.intervals.empty() && !(episode.end() < interval.start || interval.end < episode.start());
}

// The day from the episodes that reach into it and their slices' observations (null where the
// list holds none). The observations are read in place: the shared records outlive the build.
ActivityDay dayFrom(DateInterval interval,
                    const std::vector<std::shared_ptr<const ActivityEpisode>>& episodes,
                    const std::vector<std::shared_ptr<const Observation>>& observations,
                    const std::vector<WorkProject>& projects) {
  std::vector<ActivityEpisode> touching;
  touching.reserve(episodes.size());
  for (const auto& episode : episodes) {
    touching.push_back(*episode);
  }
  ActivityDay::Records held;
  held.reserve(observations.size());
  for (const auto& observation : observations) {
    if (observation) {
      held[observation->id] = observation.get();
    }
  }
  return ActivityDay::fromRecords(interval, touching, held, projects);
}

}  // namespace

const ActivityDay& ActivityDayCache::day(DateInterval interval, std::int64_t revision, const Lists& lists) {
  if (cached_ && inputs_ && inputs_->start == interval.start && revision_ == revision) {
    return *cached_;
  }
  Inputs next = inputs(interval, lists);
  revision_ = revision;
  if (cached_ && inputs_ && *inputs_ == next) {
    return *cached_;
  }
  cached_.emplace(dayFrom(interval, next.episodes, next.observations, next.projects));
  inputs_ = std::move(next);
  ++built_;
  return *cached_;
}

void ActivityDayCache::releaseIndex() {
  index_ = {};
}

ActivityDayCache::Inputs ActivityDayCache::inputs(DateInterval interval, const Lists& lists) {
  Inputs found{interval.start, {}, {}, lists.projects};
  std::size_t slices = 0;
  for (auto episode = lists.episodes.begin(); episode != lists.episodes.end(); ++episode) {
    if (reaches(*episode, interval)) {
      found.episodes.push_back(episode.shared());
      slices += episode->intervals.size();
    }
  }
  index_.follow(lists.observations);
  found.observations.reserve(slices);
  for (const auto& episode : found.episodes) {
    for (const ActivityEpisodeInterval& slice : episode->intervals) {
      const RecordIndex<Observation>::Shared* observation = index_.find(slice.observationID);
      found.observations.push_back(observation != nullptr ? *observation : nullptr);
    }
  }
  return found;
}

}  // namespace tallyvane
