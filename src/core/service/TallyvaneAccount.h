#pragma once

#include <string>

#include "foundation/StrictJson.h"

namespace tallyvane {

// The signed-in user as the settings show it.
struct TallyvaneAccount {
  std::string id;
  std::string name;   // empty when the service gives none
  std::string email;  // empty when the service gives none

  bool operator==(const TallyvaneAccount&) const = default;

  // "id" is a required string taken unchanged; "name" and "email" are optional strings (absent or
  // null gives ""), trimmed of white space and line breaks. Throws JsonFormatError otherwise.
  static TallyvaneAccount fromJson(const Json& json);
};

}  // namespace tallyvane
