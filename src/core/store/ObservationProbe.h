#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// A set of observations asked about every slice of the week's episodes. A tick's sets hold one
// observation or a few, so nearly every slice names none of them: one bit per identifier, set in a
// word, turns those away with a mask and a shift where hashing each slice's identifier cost most of
// a refresh. Only a slice whose bit is set is looked up in the set. Refers to the set: it must
// outlive the probe.
class ObservationProbe {
 public:
  explicit ObservationProbe(const std::unordered_set<Uuid>& ids) : ids_(ids) {
    for (const Uuid& id : ids) {
      bits_ |= bitOf(id);
    }
  }

  bool contains(const Uuid& id) const { return (bits_ & bitOf(id)) != 0 && ids_.contains(id); }
  // Whether one of `intervals` holds time of an observation in the set.
  bool holdsAny(const std::vector<ActivityEpisodeInterval>& intervals) const {
    return bits_ != 0 &&
           std::any_of(intervals.begin(), intervals.end(), [this](const ActivityEpisodeInterval& slice) {
             return contains(slice.observationID);
           });
  }

 private:
  static std::uint64_t bitOf(const Uuid& id) {
    const auto [high, low] = id.words();
    return std::uint64_t{1} << ((high ^ low) & 63U);
  }

  const std::unordered_set<Uuid>& ids_;
  std::uint64_t bits_ = 0;
};

}  // namespace tallyvane
