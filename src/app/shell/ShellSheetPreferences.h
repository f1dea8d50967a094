#pragma once

#include <functional>
#include <vector>

#include "app/settings/SheetPreferences.h"

namespace tallyvane {

class DockPresence;
class TimerController;

// The settings sheet's presence and seconds toggles over the taskbar presence controller and the
// timer controller, which store each assignment. Both outlive this object. Main thread only.
class ShellSheetPreferences final : public SheetPreferences {
  Q_OBJECT

 public:
  ShellSheetPreferences(DockPresence& dock, TimerController& timers, QObject* parent = nullptr);
  ~ShellSheetPreferences() override;

  // `setting` is one of the shell's toggles (std::out_of_range otherwise).
  bool toggle(const Setting<bool>& setting) const override;
  void setToggle(const Setting<bool>& setting, bool on) override;

 private:
  // Where one toggle lives: its owner's read and write.
  struct Route {
    const Setting<bool>* setting;
    std::function<bool()> read;
    std::function<void(bool)> write;
  };
  const Route& route(const Setting<bool>& setting) const;

  std::vector<Route> routes_;
};

}  // namespace tallyvane
