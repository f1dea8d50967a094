#include "service/TallyvaneConnection.h"

namespace tallyvane {

TallyvaneConnection TallyvaneConnection::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  return TallyvaneConnection{
      TallyvaneWorkspace::fromJson(StrictJson::required(json, "workspace")),
      StrictJson::asArray(StrictJson::required(json, "projects"), WorkProject::fromJson)};
}

}  // namespace tallyvane
