#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <vector>

#include "activity/ActivityDay.h"
#include "activity/WorkProject.h"
#include "foundation/Date.h"
#include "store/EpisodeList.h"
#include "store/ObservationList.h"

namespace tallyvane {

// The last built read model of one day. Building works through every episode and observation, and
// the calendar asks for the model on every repaint, hover and drag, so it is built again only for
// a new day start or a new data revision. Other inputs (the projects) do not count: they reach
// the model with the next revision. One day only: going back to a day seen before builds it again.
class ActivityDayCache {
 public:
  using Builder = std::function<ActivityDay(DateInterval)>;

  const ActivityDay& day(DateInterval interval, std::int64_t revision, const Builder& build);

 private:
  struct Key {
    Date start;
    std::int64_t revision = 0;
    bool operator==(const Key&) const = default;
  };
  std::optional<Key> key_;
  std::optional<ActivityDay> cached_;
};

// The read model of the day `interval` from the controller's shared lists. Only the episodes
// that reach into the day are copied for it; their observations are read in place. It gives the
// same day as building from everything.
ActivityDay buildActivityDay(DateInterval interval, const EpisodeList& episodes,
                             const ObservationList& observations, const std::vector<WorkProject>& projects);

}  // namespace tallyvane
