#include "app/style/FocusRing.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>

#include "app/style/ActivityAppearance.h"

namespace tallyvane::FocusRing {

void draw(QPainter& painter, const QRectF& outline, qreal radius) {
  constexpr qreal width = 2;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(1);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ActivityAppearance::accent(), width));
  const qreal inset = width / 2;
  painter.drawRoundedRect(outline.adjusted(inset, inset, -inset, -inset), std::max<qreal>(radius - inset, 0),
                          std::max<qreal>(radius - inset, 0));
  painter.restore();
}

bool opens(const QKeyEvent& event) {
  return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
         (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace tallyvane::FocusRing
