#include "platform/dbus/QtNetworkMonitor.h"

#include <QNetworkInformation>

namespace tallyvane {
namespace {
bool usableFor(QNetworkInformation::Reachability reachability) {
  return reachability != QNetworkInformation::Reachability::Disconnected;
}
}  // namespace

QtNetworkMonitor::QtNetworkMonitor(QObject* parent) : NetworkMonitor(parent) {
  if (!QNetworkInformation::loadDefaultBackend())
    return;
  auto* information = QNetworkInformation::instance();
  if (information == nullptr || !information->supports(QNetworkInformation::Feature::Reachability))
    return;
  usable_ = usableFor(information->reachability());
  connect(information, &QNetworkInformation::reachabilityChanged, this,
          [this](QNetworkInformation::Reachability reachability) {
            usable_ = usableFor(reachability);
            Q_EMIT pathChanged(usable_);
          });
}

}  // namespace tallyvane
