#pragma once

#include <cstdint>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "activity/Observation.h"
#include "foundation/Calendar.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// How observations become episodes, and the interval arithmetic with which covered time is
// measured everywhere.
namespace ActivityEpisodePolicy {

// Longest span of an episode, from its start.
inline constexpr double windowDuration = 900;
// Time without new activity after which the collecting episode closes.
inline constexpr double inactivityDuration = 120;
// Summary attempts of an episode within one retry cycle.
inline constexpr std::int64_t maximumAttempts = 5;
// Wait before a new retry cycle once a cycle's attempts are used up.
inline constexpr double retryCycleDelay = 86400;

// The union of `intervals` as disjoint intervals of positive length, sorted by start. Touching
// intervals merge; intervals of zero (or negative) length are dropped.
std::vector<DateInterval> unionOf(const std::vector<DateInterval>& intervals);

// The pieces of `interval` that `covering` leaves uncovered, ascending, each of positive length.
// `covering` must already be sorted and disjoint, as `unionOf` gives it; it is walked as given.
std::vector<DateInterval> subtract(const std::vector<DateInterval>& covering, DateInterval interval);

// Places the visible time of `observations` that no episode holds yet into episodes: new time
// joins the collecting episode or begins a new one, and the collecting episode closes at its
// 900-second window, at the end of its calendar day, or after 120 seconds without new time.
// Gives every input episode (non-collecting ones unchanged) plus the new ones, ordered by start
// and then by identifier. Observations without plausible times (`Observation::hasPlausibleTimes`)
// are left out, so the work stays bounded whatever is given. `closing` queues the collecting
// episode at the end. `newID` names new episodes. The episodes are taken by value so that a
// caller may hand its list over.
std::vector<ActivityEpisode> reconcile(std::vector<ActivityEpisode> episodes,
                                       const std::vector<Observation>& observations, Date now, bool closing,
                                       const Calendar& calendar, const UuidGenerator& newID = Uuid::random);

}  // namespace ActivityEpisodePolicy
}  // namespace tallyvane
