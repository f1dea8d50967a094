#include "evidence/EvaluationCase.h"

namespace tallyvane {

Observation EvaluationCase::observation(const UuidGenerator& newID) const {
  const Date start = Date::fromUnix(0);
  return Observation::make(start, start + 15, application, "evaluation", "", text, std::nullopt,
                           TrackingDisposition::review, newID);
}

Json EvaluationCase::toJson() const {
  return Json{{"id", id},           {"application", application}, {"text", text}, {"categories", categories},
              {"context", context}, {"project", project}};
}

EvaluationCase EvaluationCase::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  return EvaluationCase{
      .id = StrictJson::requiredString(json, "id"),
      .application = StrictJson::requiredString(json, "application"),
      .text = StrictJson::requiredString(json, "text"),
      .categories = StrictJson::asArray(StrictJson::required(json, "categories"), StrictJson::asString),
      .context = StrictJson::requiredString(json, "context"),
      .project = StrictJson::requiredString(json, "project"),
  };
}

}  // namespace tallyvane
