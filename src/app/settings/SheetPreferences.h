#pragma once

#include <QObject>

#include "app/system/Setting.h"

namespace tallyvane {

// The shell's toggles the settings sheet shows besides the Auto Track controller's, those declared
// to be stored at once (Settings.h): whether the tray item shows in the panel, whether the
// activity window is listed in the taskbar, and whether the strip shows seconds. Setting one
// stores it at once; `changed` fires after any of them changes, wherever the change came from.
// Main thread only.
class SheetPreferences : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~SheetPreferences() override;

  virtual bool toggle(const Setting<bool>& setting) const = 0;
  virtual void setToggle(const Setting<bool>& setting, bool on) = 0;

 Q_SIGNALS:
  void changed();
};

}  // namespace tallyvane
