#include "app/onboarding/OnboardingGlyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tallyvane::OnboardingGlyphs {
namespace {

// Each glyph is designed on a 16-unit square.
void drawFolder(QPainter& painter, const QColor& color) {
  painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  QPainterPath path(QPointF(1.5, 4));
  path.quadTo(1.5, 2.5, 3, 2.5);
  path.lineTo(6, 2.5);
  path.lineTo(7.5, 4);
  path.lineTo(13, 4);
  path.quadTo(14.5, 4, 14.5, 5.5);
  path.lineTo(14.5, 12);
  path.quadTo(14.5, 13.5, 13, 13.5);
  path.lineTo(3, 13.5);
  path.quadTo(1.5, 13.5, 1.5, 12);
  path.closeSubpath();
  painter.drawPath(path);
  painter.drawLine(QPointF(1.5, 6.5), QPointF(14.5, 6.5));
}

void drawExclamationCircle(QPainter& painter, const QColor& color) {
  painter.setPen(QPen(color, 1.4));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(8, 4.6), QPointF(8, 8.8));
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(QPointF(8, 11.3), 0.95, 0.95);
}

// Two switches, one on and one off: changing the desktop session.
void drawSession(QPainter& painter, const QColor& color) {
  painter.setPen(QPen(color, 1.3));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(1.5, 2, 13, 5), 2.5, 2.5);
  painter.drawRoundedRect(QRectF(1.5, 9, 13, 5), 2.5, 2.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(QPointF(12, 4.5), 1.7, 1.7);
  painter.drawEllipse(QPointF(4, 11.5), 1.7, 1.7);
}

void drawCheckmarkShield(QPainter& painter, const QColor& color) {
  painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  QPainterPath shield(QPointF(8, 1.2));
  shield.cubicTo(QPointF(10, 2.6), QPointF(12, 3.1), QPointF(14, 3.2));
  shield.cubicTo(QPointF(14.2, 9.5), QPointF(11.8, 13), QPointF(8, 14.8));
  shield.cubicTo(QPointF(4.2, 13), QPointF(1.8, 9.5), QPointF(2, 3.2));
  shield.cubicTo(QPointF(4, 3.1), QPointF(6, 2.6), QPointF(8, 1.2));
  painter.drawPath(shield);
  QPainterPath check(QPointF(5.2, 8.2));
  check.lineTo(7.3, 10.2);
  check.lineTo(10.9, 6.2);
  painter.drawPath(check);
}

// A window with a title bar and two lines of text: the window in front, as Auto Track reads it.
void drawWindow(QPainter& painter, const QColor& color) {
  painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
  painter.drawLine(QPointF(1.5, 5.5), QPointF(14.5, 5.5));
  painter.drawLine(QPointF(4, 8.3), QPointF(12, 8.3));
  painter.drawLine(QPointF(4, 10.9), QPointF(9.5, 10.9));
}

}  // namespace

void draw(QPainter& painter, OnboardingGlyph glyph, const QRectF& rect, const QColor& color) {
  const qreal side = std::min(rect.width(), rect.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(rect.center() - QPointF(side / 2, side / 2));
  painter.scale(side / 16, side / 16);
  switch (glyph) {
    case OnboardingGlyph::folder:
      drawFolder(painter, color);
      break;
    case OnboardingGlyph::exclamationCircle:
      drawExclamationCircle(painter, color);
      break;
    case OnboardingGlyph::session:
      drawSession(painter, color);
      break;
    case OnboardingGlyph::checkmarkShield:
      drawCheckmarkShield(painter, color);
      break;
    case OnboardingGlyph::window:
      drawWindow(painter, color);
      break;
  }
  painter.restore();
}

}  // namespace tallyvane::OnboardingGlyphs
