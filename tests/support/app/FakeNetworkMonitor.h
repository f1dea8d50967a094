#pragma once

#include "app/system/NetworkMonitor.h"

namespace tallyvane {

// A network path a test switches by hand; every set is a report, as a real monitor's are.
class FakeNetworkMonitor : public NetworkMonitor {
  Q_OBJECT

 public:
  using NetworkMonitor::NetworkMonitor;

  bool isUsable() const override { return usable_; }
  void setUsable(bool usable) {
    usable_ = usable;
    Q_EMIT pathChanged(usable);
  }

 private:
  bool usable_ = true;
};

}  // namespace tallyvane
