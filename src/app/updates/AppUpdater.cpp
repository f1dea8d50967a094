#include "app/updates/AppUpdater.h"

#include <QCoreApplication>
#include <QThread>
#include <utility>

#include "updates/AppUpdateConfiguration.h"

namespace tallyvane {
namespace {

void assertMainThread() {
  Q_ASSERT(QCoreApplication::instance() == nullptr ||
           QThread::currentThread() == QCoreApplication::instance()->thread());
}

}  // namespace

AppUpdater::AppUpdater(const BuildInformation& information, const ControllerFactory& makeController,
                       QObject* parent)
    : QObject(parent), isEnabled_(AppUpdateConfiguration::isEnabled(information)) {
  assertMainThread();
  if (!isEnabled_ || !makeController)
    return;
  controller_ = makeController(*this);
  if (!controller_)
    return;
  connect(controller_.get(), &UpdateController::canCheckForUpdatesChanged, this,
          &AppUpdater::setCanCheckForUpdates);
  controller_->start();
  setCanCheckForUpdates(controller_->canCheckForUpdates());
}

AppUpdater::~AppUpdater() = default;

void AppUpdater::checkForUpdates() {
  mainThread_.check();
  assertMainThread();
  if (controller_)
    controller_->checkForUpdates();
}

bool AppUpdater::supportsGentleScheduledUpdateReminders() const {
  return true;
}

bool AppUpdater::shouldShowScheduledUpdate(const UpdateItem&, bool immediateFocus) {
  mainThread_.check();
  assertMainThread();
  return immediateFocus;
}

void AppUpdater::willShowUpdate(const UpdateItem& item, bool checkerShowsIt) {
  mainThread_.check();
  assertMainThread();
  if (!checkerShowsIt)
    setAvailableVersion(item.displayVersion());
}

void AppUpdater::didReceiveUserAttention(const UpdateItem&) {
  mainThread_.check();
  assertMainThread();
  setAvailableVersion(std::nullopt);
}

void AppUpdater::willFinishUpdateSession() {
  mainThread_.check();
  assertMainThread();
  setAvailableVersion(std::nullopt);
}

void AppUpdater::setAvailableVersion(std::optional<std::string> version) {
  availableVersion_ = std::move(version);
  Q_EMIT availableVersionChanged();
}

void AppUpdater::setCanCheckForUpdates(bool canCheck) {
  canCheckForUpdates_ = canCheck;
  Q_EMIT canCheckForUpdatesChanged();
}

}  // namespace tallyvane
