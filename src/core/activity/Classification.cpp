#include "activity/Classification.h"

#include <utility>

namespace tallyvane {

Classification Classification::make(std::string model, ChoiceAnswer category, ChoiceAnswer context,
                                    ChoiceAnswer project, std::optional<ChoiceAnswer> sensitive,
                                    std::int64_t inputTokens, Date classifiedAt) {
  Classification classification;
  classification.model = std::move(model);
  classification.category = std::move(category);
  classification.context = std::move(context);
  classification.project = std::move(project);
  classification.sensitive = std::move(sensitive);
  classification.inputTokens = inputTokens;
  classification.classifiedAt = classifiedAt;
  return classification;
}

Json Classification::toJson() const {
  Json json{
      {"model", model},
      {"category", category.toJson()},
      {"context", context.toJson()},
      {"project", project.toJson()},
      {"inputTokens", inputTokens},
      {"classifiedAt", StrictJson::fromDate(classifiedAt)},
  };
  StrictJson::putOptional(json, "sensitive", sensitive, [](const ChoiceAnswer& a) { return a.toJson(); });
  StrictJson::putOptional(json, "reusedFromObservationID", reusedFromObservationID, StrictJson::fromUuid);
  StrictJson::putOptional(json, "projectSnapshot", projectSnapshot,
                          [](const WorkProject& p) { return p.toJson(); });
  return json;
}

Classification Classification::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  return Classification{
      .model = StrictJson::requiredString(json, "model"),
      .category = ChoiceAnswer::fromJson(StrictJson::required(json, "category")),
      .context = ChoiceAnswer::fromJson(StrictJson::required(json, "context")),
      .project = ChoiceAnswer::fromJson(StrictJson::required(json, "project")),
      .sensitive = StrictJson::optional(json, "sensitive", ChoiceAnswer::fromJson),
      .inputTokens = StrictJson::requiredInt64(json, "inputTokens"),
      .classifiedAt = StrictJson::requiredDate(json, "classifiedAt"),
      .reusedFromObservationID = StrictJson::optionalUuid(json, "reusedFromObservationID"),
      .projectSnapshot = StrictJson::optional(json, "projectSnapshot", WorkProject::fromJson),
  };
}

}  // namespace tallyvane
