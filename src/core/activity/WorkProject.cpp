#include "activity/WorkProject.h"

namespace tallyvane {

Json WorkProject::toJson() const {
  return Json{{"id", id}, {"name", name}, {"context", context}};
}

WorkProject WorkProject::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  return WorkProject{
      .id = StrictJson::requiredString(json, "id"),
      .name = StrictJson::requiredString(json, "name"),
      .context = StrictJson::requiredString(json, "context"),
  };
}

}  // namespace tallyvane
