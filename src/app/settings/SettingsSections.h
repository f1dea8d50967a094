#pragma once

#include <QString>

#include "foundation/BuildInformation.h"
#include "strip/MenuBarLayout.h"

namespace tallyvane::SettingsSections {

// The pure rules of the sheet's General, strip and Updates sections.

// The General section's three toggles as shown.
struct General {
  bool panelChecked;
  bool taskbarChecked;
  bool taskbarEnabled;
  QString taskbarCaption;
  bool loginChecked;

  bool operator==(const General&) const = default;
};

// Without the tray item the window is always in the taskbar, so its toggle shows on and is
// locked, and the stored taskbar preference waits for the tray item's return. The login toggle
// shows the login item's actual state. (An autostart entry has no approval state, and the
// application runs from wherever it is installed: no approval row, no installing caption.)
General general(bool showsInPanel, bool showsInTaskbar, bool loginEnabled);

// "Restore Defaults" has something to restore.
bool canRestoreDefaults(const MenuBarLayout& layout, bool showsSeconds);
// Seconds only show beside the running time.
bool secondsToggleEnabled(const MenuBarLayout& layout);

// The version row: the short version, and the build in parentheses when there is one;
// "Development" for a build without a version.
QString versionText(const BuildInformation& build);

}  // namespace tallyvane::SettingsSections
