#pragma once

#include <vector>

#include "activity/Classification.h"
#include "activity/TrackingDisposition.h"
#include "activity/WorkProject.h"

namespace tallyvane {

// Turns a validated classification into what the tracker does with the time: work, excluded
// or review. Anything short of a confident answer naming a listed project stays in review.
namespace TrackingPolicy {

inline constexpr double confidenceThreshold = ChoiceAnswer::confidenceThreshold;

// Always one of work, excluded or review. The sensitive answer plays no part, and a project
// snapshot never stands in for a project missing from `projects`.
TrackingDisposition disposition(const Classification& classification,
                                const std::vector<WorkProject>& projects);

}  // namespace TrackingPolicy
}  // namespace tallyvane
