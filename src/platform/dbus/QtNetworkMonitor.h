#pragma once

#include "app/system/NetworkMonitor.h"

namespace tallyvane {

// Reachability from Qt's network-information backend (NetworkManager over the system bus on a
// desktop). A disconnected machine is the only unusable state: an unknown state, or no backend
// at all, counts as usable, and so does the time before `start`.
class QtNetworkMonitor : public NetworkMonitor {
  Q_OBJECT

 public:
  explicit QtNetworkMonitor(QObject* parent = nullptr) : NetworkMonitor(parent) {}

  // Loads the backend (its plugins and their libraries, and a round of calls on the system bus),
  // which is why it is a step of its own that a start can put off; reports an unusable path.
  void start();

  bool isUsable() const override { return usable_; }

 private:
  bool usable_ = true;
  bool started_ = false;
};

}  // namespace tallyvane
