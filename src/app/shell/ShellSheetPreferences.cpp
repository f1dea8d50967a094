#include "app/shell/ShellSheetPreferences.h"

#include "app/shell/DockPresence.h"
#include "app/timers/TimerController.h"

namespace tallyvane {

ShellSheetPreferences::ShellSheetPreferences(DockPresence& dock, TimerController& timers, QObject* parent)
    : SheetPreferences(parent), dock_(dock), timers_(timers) {
  connect(&dock_, &DockPresence::showsInMenuBarChanged, this, &SheetPreferences::changed);
  connect(&dock_, &DockPresence::showsInDockChanged, this, &SheetPreferences::changed);
  connect(&timers_, &TimerController::showsSecondsChanged, this, &SheetPreferences::changed);
  connect(&timers_, &TimerController::layoutChanged, this, &SheetPreferences::changed);
}

bool ShellSheetPreferences::showsInPanel() const {
  return dock_.showsInMenuBar();
}

void ShellSheetPreferences::setShowsInPanel(bool shows) {
  dock_.setShowsInMenuBar(shows);
}

bool ShellSheetPreferences::showsInTaskbar() const {
  return dock_.showsInDock();
}

void ShellSheetPreferences::setShowsInTaskbar(bool shows) {
  dock_.setShowsInDock(shows);
}

bool ShellSheetPreferences::showsSeconds() const {
  return timers_.showsSeconds();
}

void ShellSheetPreferences::setShowsSeconds(bool shows) {
  timers_.setShowsSeconds(shows);
}

}  // namespace tallyvane
