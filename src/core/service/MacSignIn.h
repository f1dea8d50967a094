#pragma once

#include <string>

#include "service/TallyvaneSession.h"

namespace tallyvane {

// What the code exchange gives: the new session and the workspace the user chose on the page.
struct MacSignIn {
  TallyvaneSession session;
  // Meets TallyvaneWorkspaceChoice::isIdentifier.
  std::string workspaceID;

  bool operator==(const MacSignIn&) const = default;
};

}  // namespace tallyvane
