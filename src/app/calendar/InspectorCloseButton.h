#pragma once

#include <QAbstractButton>
#include <QColor>

namespace tallyvane {

// The inspectors' close button: a cross on a small circle, 24 by 24, with the tooltip "Close".
// It has no key of its own: the calendar's one Escape closes the inspector.
class InspectorCloseButton final : public QAbstractButton {
 public:
  InspectorCloseButton(const QString& accessibleName, QWidget* parent);

  void setColors(QColor circle, QColor cross);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor circle_;
  QColor cross_;
};

}  // namespace tallyvane
