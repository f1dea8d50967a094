#include "activity/ActivityCorrection.h"

#include <string>
#include <utility>

namespace tallyvane {
namespace {

ActivityCategory categoryFromJson(const Json& value) {
  if (auto category = ActivityCategories::fromRawValue(StrictJson::asString(value))) {
    return *category;
  }
  throw JsonFormatError("unknown activity category");
}

TrackingDisposition dispositionFromJson(const Json& value) {
  if (auto disposition = TrackingDispositions::fromRawValue(StrictJson::asString(value))) {
    return *disposition;
  }
  throw JsonFormatError("unknown tracking disposition");
}

}  // namespace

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
      .disposition = dispositionFromJson(StrictJson::required(json, "disposition")),
      .category = categoryFromJson(StrictJson::required(json, "category")),
      .project = StrictJson::optional(json, "project", WorkProject::fromJson),
  };
}

}  // namespace tallyvane
