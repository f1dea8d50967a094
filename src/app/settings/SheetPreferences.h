#pragma once

#include <QObject>

namespace tallyvane {

// The presence and strip preferences the settings sheet shows besides the Auto Track controller:
// whether the tray item shows in the panel, whether the activity window is listed in the taskbar,
// and whether the strip shows seconds. Each setter stores the preference at once; `changed` fires
// after any of them changes, wherever the change came from. Main thread only.
class SheetPreferences : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~SheetPreferences() override;

  virtual bool showsInPanel() const = 0;
  virtual void setShowsInPanel(bool shows) = 0;
  virtual bool showsInTaskbar() const = 0;
  virtual void setShowsInTaskbar(bool shows) = 0;
  virtual bool showsSeconds() const = 0;
  virtual void setShowsSeconds(bool shows) = 0;

 Q_SIGNALS:
  void changed();
};

}  // namespace tallyvane
