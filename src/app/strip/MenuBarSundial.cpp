#include "app/strip/MenuBarSundial.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>

#include "app/strip/MenuBarTextMeasure.h"

namespace tallyvane {
namespace {

// The mark is designed on a 32-unit grid.
constexpr qreal scale = MenuBarSundial::side / 32;

QPointF at(qreal x, qreal y) {
  return {x * scale, y * scale};
}

}  // namespace

void MenuBarSundial::draw(QPainter& painter, const QColor& dial, const QColor& gnomon) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(dial, 2.4 * scale));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QRectF(at(2.4, 7.1), QSizeF(25.8 * scale, 22.2 * scale)));

  QPainterPath path(at(14.2, 20.3));
  path.cubicTo(at(15.6, 12.5), at(19.0, 3.2), at(22.6, 1.3));
  path.cubicTo(at(23.3, 0.9), at(24.3, 0.9), at(24.6, 1.6));
  path.cubicTo(at(24.4, 6.0), at(25.0, 10.5), at(26.8, 13.2));
  path.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(gnomon);
  painter.drawPath(path);
  painter.restore();
}

QImage MenuBarSundial::image(qreal devicePixelRatio, const QColor& ink) {
  const int pixels = static_cast<int>(std::ceil(side * devicePixelRatio));
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  MenuBarTextMeasure::usePoints(image);
  image.setDevicePixelRatio(devicePixelRatio);
  QPainter painter(&image);
  draw(painter, ink, ink);
  return image;
}

QImage MenuBarSundial::image(qreal devicePixelRatio) {
  return image(devicePixelRatio, QGuiApplication::palette().color(QPalette::WindowText));
}

}  // namespace tallyvane
