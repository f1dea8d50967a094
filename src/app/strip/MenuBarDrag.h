#pragma once

#include <optional>

#include "strip/MenuBarItem.h"

namespace tallyvane {

// What is being dragged in the strip designer, and where the drag began.
struct MenuBarDrag {
  MenuBarItem item = MenuBarItem::note;
  // true: the running strip, false: the idle strip, absent: the palette.
  std::optional<bool> whileRunning;

  bool operator==(const MenuBarDrag&) const = default;
};

}  // namespace tallyvane
