#pragma once

namespace tallyvane {

// The application's tray item as the shell drives it. The tray implements this; the shell shows
// or hides the item from the "showInMenuBar" preference, and the tray reports through
// TallyvaneActivityApp::menuBarExtraRemoved() when the user took the item away.
class MenuBarExtra {
 public:
  virtual ~MenuBarExtra() = default;
  virtual void setInserted(bool inserted) = 0;
  // Whether a tray host shows our item right now.
  virtual bool hostAvailable() const = 0;
};

}  // namespace tallyvane
