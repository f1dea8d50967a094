#pragma once

#include <string>

#include "foundation/StrictJson.h"

namespace tallyvane {

// A project offered by the start-timer window, with how it bills.
struct ProjectChoice {
  std::string id;
  std::string clientId;
  std::string name;
  std::string billingMode;

  bool operator==(const ProjectChoice&) const = default;

  // Only hourly projects record billable time; other modes start timers as not billable.
  bool recordsBillableTime() const { return billingMode == "hourly"; }

  // All four keys are required strings; nothing else is tested. Throws JsonFormatError.
  static ProjectChoice fromJson(const Json& json) {
    StrictJson::requireObject(json);
    return {StrictJson::requiredString(json, "id"), StrictJson::requiredString(json, "clientId"),
            StrictJson::requiredString(json, "name"), StrictJson::requiredString(json, "billingMode")};
  }
};

}  // namespace tallyvane
