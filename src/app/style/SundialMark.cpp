#include "app/style/SundialMark.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/style/ActivityAppearance.h"

namespace tallyvane {

SundialMark::SundialMark(qreal size, QWidget* parent) : QWidget(parent), size_(size) {
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(QString());
}

void SundialMark::setForeground(std::optional<QColor> color) {
  foreground_ = std::move(color);
  update();
}

QSize SundialMark::sizeHint() const {
  const int side = static_cast<int>(std::ceil(size_));
  return {side, side};
}

void SundialMark::paint(QPainter& painter, const QRectF& square, const QColor& dial, const QColor& gnomon,
                        bool dialInFront) {
  const qreal s = square.width() / 32;
  const auto at = [&](qreal x, qreal y) { return QPointF(square.left() + x * s, square.top() + y * s); };
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);

  const auto drawDial = [&] {
    painter.setPen(QPen(dial, 2.4 * s, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(at(2.4, 7.1), QSizeF(25.8 * s, 22.2 * s)));
  };
  drawDial();

  QPainterPath blade(at(14.2, 20.3));
  blade.cubicTo(at(15.6, 12.5), at(19.0, 3.2), at(22.6, 1.3));
  blade.cubicTo(at(23.3, 0.9), at(24.3, 0.9), at(24.6, 1.6));
  blade.cubicTo(at(24.4, 6.0), at(25.0, 10.5), at(26.8, 13.2));
  blade.closeSubpath();
  blade.setFillRule(Qt::WindingFill);
  QPen bladePen(gnomon, 0.6 * s, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
  bladePen.setMiterLimit(10);
  painter.setPen(bladePen);
  painter.setBrush(gnomon);
  painter.drawPath(blade);
  if (dialInFront) {
    drawDial();
  }
  painter.restore();
}

void SundialMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const qreal side = std::min(width(), height());
  paint(painter, QRectF(0, 0, side, side), foreground_.value_or(palette().color(QPalette::WindowText)),
        ActivityAppearance::accent());
}

}  // namespace tallyvane
