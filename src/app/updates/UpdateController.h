#pragma once

#include <QObject>

namespace tallyvane {

// What the rest of the application uses of the update checker: starting it, whether a check can
// be asked for now, and the check the user asks for. Main thread only.
class UpdateController : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Starts the scheduled checks; a check can be asked for from now on.
  virtual void start() = 0;
  virtual bool canCheckForUpdates() const = 0;
  // The user's own check: the update window shows it from the start.
  virtual void checkForUpdates() = 0;

 Q_SIGNALS:
  void canCheckForUpdatesChanged(bool canCheck);
};

}  // namespace tallyvane
