#pragma once

#include <QObject>

namespace tallyvane {

// Whether the machine has a usable network path. An unknown state counts as usable: the worst
// case is one failed request, never a stalled stream.
class NetworkMonitor : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~NetworkMonitor() override = default;

  virtual bool isUsable() const = 0;

 Q_SIGNALS:
  // A new path was reported; `usable` may equal the previous report.
  void pathChanged(bool usable);
};

}  // namespace tallyvane
