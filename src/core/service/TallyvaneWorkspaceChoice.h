#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/StrictJson.h"

namespace tallyvane {

// One workspace of the signed-in user, with the user's role in it.
struct TallyvaneWorkspaceChoice {
  std::string id;
  std::string name;
  std::string role;

  bool operator==(const TallyvaneWorkspaceChoice&) const = default;

  // Clients of a workspace do not track time there; every other role does, unknown ones included.
  bool tracksTime() const { return role != "client"; }

  // The rule every workspace identifier meets before it goes into a request path: 1 to 255 bytes
  // of ASCII letters, digits, '-' and '_'.
  static bool isIdentifier(std::string_view text);

  // The workspace to start in: the first preference (absent ones skipped) naming a workspace that
  // tracks time, else the time-tracking workspace whose name sorts first (digit runs compared by
  // value; the earliest listed among equal names); nothing when none tracks time.
  static std::optional<TallyvaneWorkspaceChoice> starting(
      const std::vector<TallyvaneWorkspaceChoice>& among,
      const std::vector<std::optional<std::string>>& preferring);

  // "id", "name" and "role" are required strings; no rule is applied here. Throws JsonFormatError.
  static TallyvaneWorkspaceChoice fromJson(const Json& json);
};

}  // namespace tallyvane
