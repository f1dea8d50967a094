#include "app/shell/QuitCoordinator.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>
#include <utility>

namespace tallyvane {

QuitCoordinator::QuitCoordinator(std::function<void()> exitLoop, QObject* parent)
    : QObject(parent), exitLoop_(std::move(exitLoop)) {
  if (!exitLoop_)
    exitLoop_ = [] { QCoreApplication::quit(); };
}

void QuitCoordinator::setShutdown(Shutdown shutdown) {
  mainThread_.check();
  shutdown_ = std::move(shutdown);
}

void QuitCoordinator::requestQuit() {
  mainThread_.check();
  if (quitting_)
    return;
  quitting_ = true;
  if (!shutdown_) {
    Q_EMIT shutdownFinished();
    exitLoop_();
    return;
  }
  QPointer<QuitCoordinator> self(this);
  auto reported = std::make_shared<bool>(false);
  shutdown_([self, reported] {
    if (*reported || self.isNull())
      return;
    *reported = true;
    Q_EMIT self->shutdownFinished();
    self->exitLoop_();
  });
}

}  // namespace tallyvane
