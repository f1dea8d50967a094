#pragma once

#include <string>

#include "foundation/StrictJson.h"

namespace tallyvane {

// A client offered by the start-timer window.
struct ClientChoice {
  std::string id;
  std::string name;

  bool operator==(const ClientChoice&) const = default;

  // "id" and "name" are required strings; nothing else is tested. Throws JsonFormatError.
  static ClientChoice fromJson(const Json& json) {
    StrictJson::requireObject(json);
    return {StrictJson::requiredString(json, "id"), StrictJson::requiredString(json, "name")};
  }
};

}  // namespace tallyvane
