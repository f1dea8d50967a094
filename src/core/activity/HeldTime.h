#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// The time the slices of a set of episodes hold, per observation, found once and asked many
// times. Most observations have a single slice, so the table points straight at it (a week of
// slices is grouped without sorting or copying them); only observations with several slices get a
// merged list of their own. Zero-length and backwards slices hold nothing. The index points into
// `episodes`, which must outlive it unchanged.
class HeldTime {
 public:
  explicit HeldTime(const std::vector<ActivityEpisode>& episodes);
  // The same over episodes held elsewhere, which must outlive it unchanged.
  explicit HeldTime(const std::vector<const ActivityEpisode*>& episodes);

  // Appends the parts of `interval` that no slice of the observation holds, ascending.
  void appendUnheld(const Uuid& observationID, DateInterval interval, std::vector<DateInterval>& out) const;

  // Whether slices of the observation hold all of `interval` (an empty interval always is).
  bool holdsAll(const Uuid& observationID, DateInterval interval) const;

 private:
  template <class Episodes>
  void index(const Episodes& episodes);
  // The slot that holds `id`'s first slice, or the empty slot where it belongs (open addressing
  // over a power-of-two table that is never more than two thirds full).
  std::size_t slotOf(const Uuid& id) const;

  std::vector<const ActivityEpisodeInterval*> slots_;
  std::unordered_map<std::size_t, std::vector<DateInterval>> several_;  // by slot
};

}  // namespace tallyvane
