#pragma once

#include <QDBusConnection>
#include <QObject>

namespace tallyvane {

// The start and stop of the screensaver, from org.freedesktop.ScreenSaver on the session bus.
// Reports nothing where no screensaver service runs.
class ScreenSaverEvents : public QObject {
  Q_OBJECT

 public:
  explicit ScreenSaverEvents(QDBusConnection sessionBus, QObject* parent = nullptr);

  void start();

 Q_SIGNALS:
  void activeChanged(bool active);

 private Q_SLOTS:
  void onActiveChanged(bool active);

 private:
  QDBusConnection bus_;
  bool active_ = false;
};

}  // namespace tallyvane
