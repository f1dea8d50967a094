#pragma once

#include <string>

#include "foundation/StrictJson.h"

namespace tallyvane {

// A project of the workspace that the classifier may choose.
struct WorkProject {
  std::string id;
  std::string name;
  std::string context;

  bool operator==(const WorkProject&) const = default;

  Json toJson() const;
  // Throws JsonFormatError on a record that breaks the strict reading rules.
  static WorkProject fromJson(const Json& json);
};

}  // namespace tallyvane
