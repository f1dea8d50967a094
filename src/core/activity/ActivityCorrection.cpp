#include "activity/ActivityCorrection.h"

#include <string>
#include <utility>

namespace tallyvane {
ActivityCorrection ActivityCorrection::make(TrackingDisposition disposition, ActivityCategory category,
                                            std::optional<WorkProject> project, Date at) {
  ActivityCorrection correction;
  correction.at = at;
  correction.disposition = disposition;
  correction.category = category;
  correction.project = std::move(project);
  return correction;
}

Json ActivityCorrection::toJson() const {
  Json json{
      {"at", StrictJson::fromDate(at)},
      {"disposition", std::string(TrackingDispositions::rawValue(disposition))},
      {"category", std::string(ActivityCategories::rawValue(category))},
  };
  StrictJson::putOptional(json, "project", project, [](const WorkProject& p) { return p.toJson(); });
  return json;
}

ActivityCorrection ActivityCorrection::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  return ActivityCorrection{
      .at = StrictJson::requiredDate(json, "at"),
      .disposition = StrictJson::requiredEnumeration(json, "disposition", TrackingDispositions::fromRawValue),
      .category = StrictJson::requiredEnumeration(json, "category", ActivityCategories::fromRawValue),
      .project = StrictJson::optional(json, "project", WorkProject::fromJson),
  };
}

}  // namespace tallyvane
