#pragma once

#include <string>

#include "foundation/StrictJson.h"

namespace tallyvane {

// The workspace named by an activity context.
struct TallyvaneWorkspace {
  std::string id;
  std::string name;

  bool operator==(const TallyvaneWorkspace&) const = default;

  // "id" and "name" are required strings. Throws JsonFormatError.
  static TallyvaneWorkspace fromJson(const Json& json);
};

}  // namespace tallyvane
