#include "app/calendar/InspectorCloseButton.h"

#include <QPainter>

#include <utility>

namespace tallyvane {

InspectorCloseButton::InspectorCloseButton(const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent) {
  setFixedSize(24, 24);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setToolTip(QStringLiteral("Close"));
  setAccessibleName(accessibleName);
}

void InspectorCloseButton::setColors(QColor circle, QColor cross) {
  circle_ = std::move(circle);
  cross_ = std::move(cross);
  update();
}

void InspectorCloseButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(isEnabled() ? 1.0 : 0.45);
  painter.setPen(Qt::NoPen);
  painter.setBrush(circle_);
  painter.drawEllipse(QRectF(rect()));
  painter.setPen(QPen(cross_, 1.6, Qt::SolidLine, Qt::RoundCap));
  const QPointF centre = QRectF(rect()).center();
  constexpr qreal arm = 3.5;
  painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
  painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
  if (hasFocus()) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(cross_, 1));
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

}  // namespace tallyvane
