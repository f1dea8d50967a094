#include "app/onboarding/ApplicationIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>

#include <algorithm>

#include "app/strip/MenuBarSundial.h"
#include "app/style/ActivityAppearance.h"

namespace tallyvane::ApplicationIcon {

void draw(QPainter& painter, const QRectF& rect) {
  const QIcon icon = QGuiApplication::windowIcon();
  if (!icon.isNull()) {
    icon.paint(&painter, rect.toAlignedRect());
    return;
  }
  const ActivityAppearance light(ActivityAppearance::ColorScheme::light);
  const qreal side = std::min(rect.width(), rect.height());
  const QRectF tile(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF inset = tile.adjusted(side * 0.06, side * 0.06, -side * 0.06, -side * 0.06);
  painter.setPen(QPen(QColor(0, 0, 0, 40), side / 72));
  painter.setBrush(light.surface);
  painter.drawRoundedRect(inset, inset.width() * 0.225, inset.width() * 0.225);
  const qreal mark = inset.width() * 0.62;
  painter.translate(inset.center() - QPointF(mark / 2, mark / 2));
  painter.scale(mark / MenuBarSundial::side, mark / MenuBarSundial::side);
  MenuBarSundial::draw(painter, light.ink, ActivityAppearance::accent());
  painter.restore();
}

}  // namespace tallyvane::ApplicationIcon
