#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tallyvane {

// The strip's text at one moment: the item texts in strip order and the sentence spoken for it.
struct MenuBarText {
  std::vector<std::string> segments;
  std::string accessibilityLabel;

  bool operator==(const MenuBarText&) const = default;

  // The segments joined with " · ", or nothing without segments.
  std::optional<std::string> text() const;
};

}  // namespace tallyvane
