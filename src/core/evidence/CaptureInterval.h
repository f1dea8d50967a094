#pragma once

#include <optional>

#include "activity/Observation.h"
#include "foundation/Date.h"

namespace tallyvane {

// Closing the open observation at a tick: a late tick (after sleep, a slow capture or a busy main
// thread) must not stretch one observation over time nobody looked at.
namespace CaptureInterval {

// The longest span one observation may cover, in seconds.
inline constexpr double maximumDuration = 20;

// A copy of `observation` whose end is `now`, but never more than `maximumDuration` after its
// start and never before it. Its previous end is ignored.
std::optional<Observation> closed(const std::optional<Observation>& observation, Date now);

}  // namespace CaptureInterval
}  // namespace tallyvane
