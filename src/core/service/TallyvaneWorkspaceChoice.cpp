#include "service/TallyvaneWorkspaceChoice.h"

#include <algorithm>

#include "foundation/Text.h"

namespace tallyvane {

bool TallyvaneWorkspaceChoice::isIdentifier(std::string_view text) {
  return !text.empty() && text.size() <= 255 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::optional<TallyvaneWorkspaceChoice> TallyvaneWorkspaceChoice::starting(
    const std::vector<TallyvaneWorkspaceChoice>& among,
    const std::vector<std::optional<std::string>>& preferring) {
  std::vector<const TallyvaneWorkspaceChoice*> eligible;
  for (const TallyvaneWorkspaceChoice& workspace : among) {
    if (workspace.tracksTime()) {
      eligible.push_back(&workspace);
    }
  }
  for (const std::optional<std::string>& preference : preferring) {
    if (!preference) {
      continue;
    }
    for (const TallyvaneWorkspaceChoice* workspace : eligible) {
      if (workspace->id == *preference) {
        return *workspace;
      }
    }
  }
  const TallyvaneWorkspaceChoice* best = nullptr;
  for (const TallyvaneWorkspaceChoice* workspace : eligible) {
    if (best == nullptr || Text::compareNumeric(workspace->name, best->name) < 0) {
      best = workspace;
    }
  }
  if (best == nullptr) {
    return std::nullopt;
  }
  return *best;
}

TallyvaneWorkspaceChoice TallyvaneWorkspaceChoice::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  return TallyvaneWorkspaceChoice{StrictJson::requiredString(json, "id"),
                                  StrictJson::requiredString(json, "name"),
                                  StrictJson::requiredString(json, "role")};
}

}  // namespace tallyvane
