#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// A set of observations asked about every slice of the week's episodes. A tick's sets hold one
// observation or a few, and comparing those one by one costs far less than hashing each slice's
// identifier; a larger set is looked up as it is. Refers to the set: it must outlive the probe.
class ObservationProbe {
 public:
  explicit ObservationProbe(const std::unordered_set<Uuid>& ids) : ids_(ids) {
    if (ids.size() <= fewest) {
      few_.assign(ids.begin(), ids.end());
    }
  }

  bool contains(const Uuid& id) const {
    return ids_.size() <= fewest ? std::find(few_.begin(), few_.end(), id) != few_.end() : ids_.contains(id);
  }
  // Whether one of `intervals` holds time of an observation in the set.
  bool holdsAny(const std::vector<ActivityEpisodeInterval>& intervals) const {
    return !ids_.empty() &&
           std::any_of(intervals.begin(), intervals.end(), [this](const ActivityEpisodeInterval& slice) {
             return contains(slice.observationID);
           });
  }

 private:
  static constexpr std::size_t fewest = 8;

  const std::unordered_set<Uuid>& ids_;
  std::vector<Uuid> few_;
};

}  // namespace tallyvane
