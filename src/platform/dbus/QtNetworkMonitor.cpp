#include "platform/dbus/QtNetworkMonitor.h"

#include <QNetworkInformation>

namespace tallyvane {
namespace {
bool usableFor(QNetworkInformation::Reachability reachability) {
  return reachability != QNetworkInformation::Reachability::Disconnected;
}
}  // namespace

void QtNetworkMonitor::start() {
  if (started_)
    return;
  started_ = true;
  if (!QNetworkInformation::loadDefaultBackend())
    return;
  auto* information = QNetworkInformation::instance();
  if (information == nullptr || !information->supports(QNetworkInformation::Feature::Reachability))
    return;
  usable_ = usableFor(information->reachability());
  if (!usable_)
    Q_EMIT pathChanged(usable_);
  connect(information, &QNetworkInformation::reachabilityChanged, this,
          [this](QNetworkInformation::Reachability reachability) {
            usable_ = usableFor(reachability);
            Q_EMIT pathChanged(usable_);
          });
}

}  // namespace tallyvane
