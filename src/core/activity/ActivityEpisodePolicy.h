#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "activity/Observation.h"
#include "foundation/Backoff.h"
#include "foundation/Calendar.h"
#include "foundation/Date.h"
#include "foundation/DateIntervals.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// How observations become episodes.
namespace ActivityEpisodePolicy {

// Longest span of an episode, from its start.
inline constexpr double windowDuration = 900;
// Time without new activity after which the collecting episode closes.
inline constexpr double inactivityDuration = 120;
// Summary attempts of an episode within one retry cycle.
inline constexpr std::int64_t maximumAttempts = 5;
// Wait before a new retry cycle once a cycle's attempts are used up.
inline constexpr double retryCycleDelay = 86400;
// Wait before the next summary attempt: 30 seconds doubled per failed attempt up to 15 minutes, 30
// seconds after a lost connection; a server's Retry-After counts up to a day.
inline constexpr Backoff summaryBackoff{30, 900, 86400};

// What a summary result may hold.
inline constexpr std::size_t maximumTitleCharacters = 100;
inline constexpr std::size_t maximumSummaryCharacters = 600;
inline constexpr std::size_t maximumModelCharacters = 200;
inline constexpr std::size_t maximumReferencedObservations = 24;

// The wait before the next summary attempt of an episode deferred after its `attempts`-th attempt
// failed for `kind`, given the server's `retryAfter` seconds.
double deferralDelay(std::int64_t attempts, ActivityEpisodeRetryKind kind, std::optional<double> retryAfter);

// Whether episodes may hold time of `observation`: visible time (not idle, private or unavailable)
// over a plausible span (`Observation::hasPlausibleTimes`) that is not empty. Whatever places time
// into an episode asks this, so a summary never meets time it must refuse.
bool takesTimeOf(const Observation& observation);

// The interval arithmetic, under the names its callers have always used.
using DateIntervals::subtract;
using DateIntervals::unionOf;

// Places the visible time of `observations` that no episode holds yet into episodes: new time
// joins the collecting episode or begins a new one, and the collecting episode closes at its
// 900-second window, at the end of its calendar day, or after 120 seconds without new time.
// Gives every input episode (non-collecting ones unchanged) plus the new ones, ordered by start
// and then by identifier. Only time that `takesTimeOf` is placed, so the work stays bounded
// whatever is given. `closing` queues the collecting episode at the end. `newID` names new
// episodes. The episodes are taken by value so that a caller may hand its list over.
std::vector<ActivityEpisode> reconcile(std::vector<ActivityEpisode> episodes,
                                       const std::vector<Observation>& observations, Date now, bool closing,
                                       const Calendar& calendar, const UuidGenerator& newID = Uuid::random);

}  // namespace ActivityEpisodePolicy
}  // namespace tallyvane
