#pragma once

#include <functional>

#include <QObject>
#include "app/runtime/ThreadChecker.h"

namespace tallyvane {

// The one way out of the application. Every quit request (the menu, the keyboard shortcut, a
// relaunch, a termination signal, the session ending) comes here; the event loop ends only after
// the attached shutdown has reported that it finished, however long that takes. A request while
// one is under way is ignored. Main thread only.
class QuitCoordinator : public QObject {
  Q_OBJECT

 public:
  // Runs the controller's shutdown and calls `done` (on the main thread) when it has finished.
  using Shutdown = std::function<void(std::function<void()> done)>;

  // `exitLoop` ends the event loop; by default QCoreApplication::quit.
  explicit QuitCoordinator(std::function<void()> exitLoop = {}, QObject* parent = nullptr);

  // With no shutdown attached a quit ends the loop at once.
  void setShutdown(Shutdown shutdown);

  void requestQuit();
  bool isQuitting() const { return quitting_; }

 Q_SIGNALS:
  void shutdownFinished();

 private:
  // Where every member is called: the thread that calls first (the main thread).
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  std::function<void()> exitLoop_;
  Shutdown shutdown_;
  bool quitting_ = false;
};

}  // namespace tallyvane
