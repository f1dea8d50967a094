#pragma once

#include <vector>

#include "activity/WorkProject.h"
#include "foundation/StrictJson.h"
#include "service/TallyvaneWorkspace.h"

namespace tallyvane {

// The activity context of one workspace. Decoding checks only the shape; the context endpoint
// checks the workspace and the projects.
struct TallyvaneConnection {
  TallyvaneWorkspace workspace;
  std::vector<WorkProject> projects;

  bool operator==(const TallyvaneConnection&) const = default;

  // "workspace" and "projects" are required. Throws JsonFormatError.
  static TallyvaneConnection fromJson(const Json& json);
};

}  // namespace tallyvane
