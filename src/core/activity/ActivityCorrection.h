#pragma once

#include <optional>

#include "activity/ActivityCategory.h"
#include "activity/TrackingDisposition.h"
#include "activity/WorkProject.h"
#include "foundation/Date.h"
#include "foundation/StrictJson.h"

namespace tallyvane {

// A user's correction of an observation; the last one of an observation decides.
struct ActivityCorrection {
  Date at;
  TrackingDisposition disposition = TrackingDisposition::review;
  ActivityCategory category = ActivityCategory::unknown;
  std::optional<WorkProject> project;  // absent: the time belongs to no project

  bool operator==(const ActivityCorrection&) const = default;

  static ActivityCorrection make(TrackingDisposition disposition, ActivityCategory category,
                                 std::optional<WorkProject> project, Date at);

  Json toJson() const;
  static ActivityCorrection fromJson(const Json& json);
};

}  // namespace tallyvane
