#include "app/activity/ActivitySymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tallyvane {

ActivitySymbol::ActivitySymbol(Shape shape, int size, QWidget* parent) : QWidget(parent), shape_(shape) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ActivitySymbol::setShape(Shape shape) {
  if (shape_ == shape)
    return;
  shape_ = shape;
  update();
}

void ActivitySymbol::setColor(const QColor& color) {
  if (color_ == color)
    return;
  color_ = color;
  update();
}

void ActivitySymbol::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, shape_, QRectF(rect()), color_);
}

void ActivitySymbol::paint(QPainter& painter, Shape shape, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(box.width(), box.height());
  const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
  const double stroke = std::max(1.2, side / 9);
  QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  const auto at = [&square](double x, double y) {
    return QPointF(square.left() + x * square.width(), square.top() + y * square.height());
  };
  switch (shape) {
    case Shape::checkCircle: {
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawEllipse(square.adjusted(0.5, 0.5, -0.5, -0.5));
      QPen mark(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      painter.setPen(mark);
      painter.setBrush(Qt::NoBrush);
      painter.drawPolyline(QPolygonF({at(0.3, 0.52), at(0.45, 0.67), at(0.71, 0.37)}));
      break;
    }
    case Shape::warning: {
      QPainterPath triangle;
      triangle.moveTo(at(0.5, 0.06));
      triangle.lineTo(at(0.97, 0.9));
      triangle.lineTo(at(0.03, 0.9));
      triangle.closeSubpath();
      painter.setPen(QPen(color, stroke / 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.setBrush(color);
      painter.drawPath(triangle);
      painter.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(at(0.5, 0.36), at(0.5, 0.6));
      painter.drawPoint(at(0.5, 0.76));
      break;
    }
    case Shape::alertCircle:
    case Shape::timer: {
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      const QRectF ring = shape == Shape::timer
                              ? QRectF(at(0.12, 0.2), at(0.88, 0.96))
                              : square.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
      painter.drawEllipse(ring);
      if (shape == Shape::timer) {
        painter.drawLine(at(0.38, 0.05), at(0.62, 0.05));
        painter.drawLine(ring.center(), at(0.66, 0.44));
      } else {
        painter.drawLine(at(0.5, 0.28), at(0.5, 0.56));
        painter.drawPoint(at(0.5, 0.72));
      }
      break;
    }
    case Shape::close:
      painter.setPen(pen);
      painter.drawLine(at(0.15, 0.15), at(0.85, 0.85));
      painter.drawLine(at(0.85, 0.15), at(0.15, 0.85));
      break;
    case Shape::display:
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(QRectF(at(0.06, 0.14), at(0.94, 0.72)), side / 12, side / 12);
      painter.drawLine(at(0.5, 0.72), at(0.5, 0.88));
      painter.drawLine(at(0.3, 0.9), at(0.7, 0.9));
      break;
    case Shape::chevrons:
      painter.setPen(pen);
      painter.drawPolyline(QPolygonF({at(0.25, 0.4), at(0.5, 0.15), at(0.75, 0.4)}));
      painter.drawPolyline(QPolygonF({at(0.25, 0.6), at(0.5, 0.85), at(0.75, 0.6)}));
      break;
    case Shape::arrowUpRight:
      painter.setPen(pen);
      painter.drawLine(at(0.2, 0.8), at(0.8, 0.2));
      painter.drawPolyline(QPolygonF({at(0.35, 0.2), at(0.8, 0.2), at(0.8, 0.65)}));
      break;
    case Shape::arrowRight:
      painter.setPen(pen);
      painter.drawLine(at(0.12, 0.5), at(0.88, 0.5));
      painter.drawPolyline(QPolygonF({at(0.56, 0.18), at(0.88, 0.5), at(0.56, 0.82)}));
      break;
    case Shape::check:
      painter.setPen(pen);
      painter.drawPolyline(QPolygonF({at(0.14, 0.52), at(0.4, 0.78), at(0.86, 0.24)}));
      break;
    case Shape::gear: {
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      const QPointF centre = square.center();
      for (int tooth = 0; tooth < 8; ++tooth) {
        const double angle = tooth * M_PI / 4;
        painter.drawLine(centre + QPointF(std::cos(angle), std::sin(angle)) * side * 0.3,
                         centre + QPointF(std::cos(angle), std::sin(angle)) * side * 0.46);
      }
      painter.drawEllipse(centre, side * 0.3, side * 0.3);
      painter.drawEllipse(centre, side * 0.1, side * 0.1);
      break;
    }
  }
  painter.restore();
}

}  // namespace tallyvane
