#pragma once

#include <optional>
#include <string>

#include "foundation/Uuid.h"

namespace tallyvane {

class Announcer;

// The outcome of a workspace switch, shown as a banner and spoken once. Every notice has a fresh
// identity, so two notices with the same texts are still two notices.
struct WorkspaceSwitchNotice {
  Uuid id;
  std::string title;
  std::optional<std::string> detail;
  bool failed = false;

  bool operator==(const WorkspaceSwitchNotice&) const = default;

  // The title, then ". " and the detail when there is one (an empty detail still counts).
  std::string spokenText() const;
  void announce(Announcer& announcer) const;
};

}  // namespace tallyvane
