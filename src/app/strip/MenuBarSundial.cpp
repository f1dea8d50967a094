#include "app/strip/MenuBarSundial.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <cmath>

#include "app/strip/MenuBarTextMeasure.h"
#include "app/style/SundialMark.h"

namespace tallyvane {

void MenuBarSundial::draw(QPainter& painter, const QColor& dial, const QColor& gnomon, bool dialInFront) {
  SundialMark::paint(painter, QRectF(0, 0, side, side), dial, gnomon, dialInFront);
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
