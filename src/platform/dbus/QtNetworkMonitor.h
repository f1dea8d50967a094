#pragma once

#include "app/system/NetworkMonitor.h"

namespace tallyvane {

// Reachability from Qt's network-information backend (NetworkManager over the system bus on a
// desktop). A disconnected machine is the only unusable state: an unknown state, or no backend
// at all, counts as usable.
class QtNetworkMonitor : public NetworkMonitor {
  Q_OBJECT

 public:
  explicit QtNetworkMonitor(QObject* parent = nullptr);

  bool isUsable() const override { return usable_; }

 private:
  bool usable_ = true;
};

}  // namespace tallyvane
