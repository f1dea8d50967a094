#include "service/TallyvaneWorkspace.h"

namespace tallyvane {

TallyvaneWorkspace TallyvaneWorkspace::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  return TallyvaneWorkspace{StrictJson::requiredString(json, "id"), StrictJson::requiredString(json, "name")};
}

}  // namespace tallyvane
