#pragma once

#include <vector>

#include "activity/Classification.h"
#include "activity/WorkProject.h"

namespace tallyvane {

// A classification and the workspace's projects exactly as the answer listed them, in its order.
struct TallyvaneActivityResult {
  // The validated answer; its project snapshot is the listed project the answer chose, if any.
  Classification classification;
  std::vector<WorkProject> projects;

  bool operator==(const TallyvaneActivityResult&) const = default;
};

}  // namespace tallyvane
