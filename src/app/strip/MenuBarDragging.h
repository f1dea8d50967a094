#pragma once

#include <optional>

#include "app/strip/MenuBarDrag.h"

namespace tallyvane {

// The designer's one shared drag state, handed to both strips and the palette. Drop decisions read
// it, never the dragged text: a drag that did not begin in this designer leaves it empty and is
// refused everywhere. It is set when a drag begins and emptied by a drop and when the drag ends,
// wherever it was released.
struct MenuBarDragging {
  std::optional<MenuBarDrag> current;
};

}  // namespace tallyvane
