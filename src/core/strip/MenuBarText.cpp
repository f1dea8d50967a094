#include "strip/MenuBarText.h"

namespace tallyvane {

std::optional<std::string> MenuBarText::text() const {
  if (segments.empty()) {
    return std::nullopt;
  }
  std::string joined;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) {
      joined += " \u00B7 ";
    }
    joined += segments[i];
  }
  return joined;
}

}  // namespace tallyvane
