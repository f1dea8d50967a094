#pragma once

#include "app/settings/SheetPreferences.h"

namespace tallyvane {

class DockPresence;
class TimerController;

// The settings sheet's presence and seconds preferences over the taskbar presence controller and
// the timer controller, which store each assignment. Both outlive this object. Main thread only.
class ShellSheetPreferences final : public SheetPreferences {
  Q_OBJECT

 public:
  ShellSheetPreferences(DockPresence& dock, TimerController& timers, QObject* parent = nullptr);

  bool showsInPanel() const override;
  void setShowsInPanel(bool shows) override;
  bool showsInTaskbar() const override;
  void setShowsInTaskbar(bool shows) override;
  bool showsSeconds() const override;
  void setShowsSeconds(bool shows) override;

 private:
  DockPresence& dock_;
  TimerController& timers_;
};

}  // namespace tallyvane
