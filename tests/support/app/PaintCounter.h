#pragma once

#include <QEvent>
#include <QObject>

namespace tallyvane {

// Counts the paint events of the widgets it watches (install it as their event filter).
class PaintCounter final : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    count += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
};

}  // namespace tallyvane
