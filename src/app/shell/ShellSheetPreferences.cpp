#include "app/shell/ShellSheetPreferences.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/shell/DockPresence.h"
#include "app/system/Settings.h"
#include "app/timers/TimerController.h"

namespace tallyvane {

ShellSheetPreferences::ShellSheetPreferences(DockPresence& dock, TimerController& timers, QObject* parent)
    : SheetPreferences(parent) {
  routes_ = {
      {&Settings::showInMenuBar, [&dock] { return dock.showsInMenuBar(); },
       [&dock](bool on) { dock.setShowsInMenuBar(on); }},
      {&Settings::showInDock, [&dock] { return dock.showsInDock(); },
       [&dock](bool on) { dock.setShowsInDock(on); }},
      {&Settings::menuBarShowsSeconds, [&timers] { return timers.showsSeconds(); },
       [&timers](bool on) { timers.setShowsSeconds(on); }},
  };
  connect(&dock, &DockPresence::showsInMenuBarChanged, this, &SheetPreferences::changed);
  connect(&dock, &DockPresence::showsInDockChanged, this, &SheetPreferences::changed);
  connect(&timers, &TimerController::showsSecondsChanged, this, &SheetPreferences::changed);
  connect(&timers, &TimerController::layoutChanged, this, &SheetPreferences::changed);
}

ShellSheetPreferences::~ShellSheetPreferences() = default;

const ShellSheetPreferences::Route& ShellSheetPreferences::route(const Setting<bool>& setting) const {
  const auto found = std::find_if(routes_.begin(), routes_.end(),
                                  [&](const Route& each) { return *each.setting == setting; });
  if (found == routes_.end())
    throw std::out_of_range("no shell setting " + std::string(setting.key));
  return *found;
}

bool ShellSheetPreferences::toggle(const Setting<bool>& setting) const {
  return route(setting).read();
}

void ShellSheetPreferences::setToggle(const Setting<bool>& setting, bool on) {
  route(setting).write(on);
}

}  // namespace tallyvane
