#include "app/settings/SettingsSections.h"

#include <algorithm>

#include "foundation/LinuxWords.h"

namespace tallyvane::SettingsSections {

General general(bool showsInPanel, bool showsInTaskbar, bool loginEnabled) {
  return General{
      .panelChecked = showsInPanel,
      .taskbarChecked = showsInTaskbar || !showsInPanel,
      .taskbarEnabled = showsInPanel,
      .taskbarCaption = showsInPanel ? QStringLiteral("While this window is open.")
                                     : QString::fromUtf8(LinuxWords::sentence(
                                           "Always, while Tallyvane isn\u2019t in the menu bar.")),
      .loginChecked = loginEnabled,
  };
}

bool canRestoreDefaults(const MenuBarLayout& layout, bool showsSeconds) {
  return !(layout == MenuBarLayout::standard()) || showsSeconds;
}

bool secondsToggleEnabled(const MenuBarLayout& layout) {
  const auto& running = layout.running();
  return std::find(running.begin(), running.end(), MenuBarItem::elapsed) != running.end();
}

QString versionText(const BuildInformation& build) {
  const std::string* shortVersion = build.text(BuildInformation::shortVersionKey);
  const std::string* buildNumber = build.text(BuildInformation::buildNumberKey);
  QString text =
      shortVersion != nullptr ? QString::fromStdString(*shortVersion) : QStringLiteral("Development");
  if (buildNumber != nullptr && !buildNumber->empty()) {
    text += QStringLiteral(" (") + QString::fromStdString(*buildNumber) + QStringLiteral(")");
  }
  return text;
}

}  // namespace tallyvane::SettingsSections
