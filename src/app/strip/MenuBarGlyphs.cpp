#include "app/strip/MenuBarGlyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace tallyvane::MenuBarGlyphs {

Glyph of(MenuBarItem item) {
  switch (item) {
    case MenuBarItem::note:
      return Glyph::textAlignLeft;
    case MenuBarItem::project:
      return Glyph::folder;
    case MenuBarItem::client:
      return Glyph::personSquare;
    case MenuBarItem::elapsed:
      return Glyph::timer;
    case MenuBarItem::todayTime:
      return Glyph::sun;
    case MenuBarItem::todayMoney:
      return Glyph::dollarCircle;
  }
  return Glyph::textAlignLeft;
}

void draw(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& ink) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.topLeft());
  // Every glyph is drawn on a 16-unit square.
  const qreal unit = box.width() / 16;
  painter.scale(unit, unit);
  QPen pen(ink, 1.4);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  switch (glyph) {
    case Glyph::textAlignLeft:
      painter.drawLine(QPointF(2, 3.5), QPointF(14, 3.5));
      painter.drawLine(QPointF(2, 6.5), QPointF(10, 6.5));
      painter.drawLine(QPointF(2, 9.5), QPointF(14, 9.5));
      painter.drawLine(QPointF(2, 12.5), QPointF(9, 12.5));
      break;
    case Glyph::folder: {
      QPainterPath path(QPointF(1.5, 4));
      path.lineTo(1.5, 13);
      path.lineTo(14.5, 13);
      path.lineTo(14.5, 5.5);
      path.lineTo(7.5, 5.5);
      path.lineTo(6, 3.5);
      path.lineTo(2, 3.5);
      path.closeSubpath();
      painter.drawPath(path);
      break;
    }
    case Glyph::personSquare:
      painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
      painter.drawEllipse(QPointF(8, 6.5), 2.3, 2.3);
      painter.drawArc(QRectF(3.8, 10, 8.4, 7), 30 * 16, 120 * 16);
      break;
    case Glyph::timer:
      painter.drawEllipse(QPointF(8, 9), 5.8, 5.8);
      painter.drawLine(QPointF(8, 9), QPointF(8, 5.5));
      painter.drawLine(QPointF(6.5, 1.5), QPointF(9.5, 1.5));
      break;
    case Glyph::sun:
      painter.drawEllipse(QPointF(8, 8), 2.8, 2.8);
      for (int ray = 0; ray < 8; ++ray) {
        const double angle = ray * std::numbers::pi / 4;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(QPointF(8, 8) + direction * 4.8, QPointF(8, 8) + direction * 6.6);
      }
      break;
    case Glyph::dollarCircle: {
      painter.drawEllipse(QPointF(8, 8), 6.5, 6.5);
      QPen thin = pen;
      thin.setWidthF(1.2);
      painter.setPen(thin);
      QPainterPath ess(QPointF(10.2, 5.6));
      ess.cubicTo(9.4, 4.6, 5.8, 4.5, 5.8, 6.4);
      ess.cubicTo(5.8, 8.2, 10.3, 7.6, 10.3, 9.6);
      ess.cubicTo(10.3, 11.5, 6.6, 11.5, 5.7, 10.4);
      painter.drawPath(ess);
      painter.drawLine(QPointF(8, 3.4), QPointF(8, 12.6));
      break;
    }
    case Glyph::removeMark: {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0x8E, 0x8E, 0x93));
      painter.drawEllipse(QPointF(8, 8), 7.5, 7.5);
      QPen cross(Qt::white, 1.8);
      cross.setCapStyle(Qt::RoundCap);
      painter.setPen(cross);
      painter.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
      painter.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
      break;
    }
    case Glyph::noSign:
      painter.drawEllipse(QPointF(8, 8), 6.3, 6.3);
      painter.drawLine(QPointF(3.6, 3.6), QPointF(12.4, 12.4));
      break;
    case Glyph::trash: {
      painter.drawLine(QPointF(2, 4), QPointF(14, 4));
      painter.drawLine(QPointF(6, 4), QPointF(6.5, 2));
      painter.drawLine(QPointF(6.5, 2), QPointF(9.5, 2));
      painter.drawLine(QPointF(9.5, 2), QPointF(10, 4));
      QPainterPath can(QPointF(3.5, 4));
      can.lineTo(4.5, 14.5);
      can.lineTo(11.5, 14.5);
      can.lineTo(12.5, 4);
      painter.drawPath(can);
      painter.drawLine(QPointF(6.5, 6.5), QPointF(6.8, 12));
      painter.drawLine(QPointF(9.5, 6.5), QPointF(9.2, 12));
      break;
    }
  }
  painter.restore();
}

}  // namespace tallyvane::MenuBarGlyphs
