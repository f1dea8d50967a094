#include "app/onboarding/MenuBarIllustration.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/strip/MenuBarSundial.h"
#include "app/style/ActivityAppearance.h"

namespace tallyvane {
namespace {

constexpr qreal stripHeight = 34;
constexpr qreal outerPadding = 19;
constexpr qreal sidePadding = 16;
constexpr qreal spacing = 14;
constexpr qreal wifiWidth = 17;
constexpr qreal batteryWidth = 26;
constexpr qreal glyphHeight = 13;
constexpr qreal faint = 0.45;
const QString elapsedText = QStringLiteral("0m");
const QString clockText = QStringLiteral("9:41");

QFont stripFont() {
  QFont font;
  font.setPixelSize(13);
  font.setWeight(QFont::Medium);
  return font;
}

struct Widths {
  qreal item;
  qreal clock;
  qreal strip;
};

Widths widths() {
  const qreal elapsed = QFontMetricsF(stripFont()).horizontalAdvance(elapsedText);
  const qreal clock = QFontMetricsF(stripFont()).horizontalAdvance(clockText);
  const qreal item = 8 + MenuBarSundial::side + 5 + elapsed + 8;
  return {item, clock,
          sidePadding + wifiWidth + spacing + item + spacing + batteryWidth + spacing + clock + sidePadding};
}

void drawWifi(QPainter& painter, const QRectF& box, const QColor& color) {
  painter.save();
  const QPointF base(box.center().x(), box.bottom() - 1);
  painter.setPen(QPen(color, 1.7, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  for (qreal radius : {4.6, 8.4, 12.2}) {
    painter.drawArc(QRectF(base - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), 45 * 16, 90 * 16);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(base - QPointF(0, 0.6), 1.4, 1.4);
  painter.restore();
}

void drawBattery(QPainter& painter, const QRectF& box, const QColor& color) {
  painter.save();
  const QRectF body(box.left(), box.center().y() - 6, box.width() - 3, 12);
  painter.setPen(QPen(color, 1.1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  const QRectF inner = body.adjusted(2, 2, -2, -2);
  painter.drawRoundedRect(QRectF(inner.topLeft(), QSizeF(inner.width() * 0.75, inner.height())), 1.5, 1.5);
  painter.drawRoundedRect(QRectF(body.right() + 1, box.center().y() - 2, 1.6, 4), 0.8, 0.8);
  painter.restore();
}

}  // namespace

MenuBarIllustration::MenuBarIllustration(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QString());
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MenuBarIllustration::sizeHint() const {
  return QSize(static_cast<int>(std::ceil(widths().strip)), static_cast<int>(stripHeight + 2 * outerPadding));
}

void MenuBarIllustration::paintEvent(QPaintEvent*) {
  const ActivityAppearance appearance = ActivityAppearance::of(palette());
  const Widths measured = widths();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF strip((width() - measured.strip) / 2, outerPadding, measured.strip, stripHeight);
  painter.setPen(QPen(appearance.line, 1));
  painter.setBrush(appearance.softSurface);
  painter.drawRoundedRect(strip.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

  QColor faded = appearance.ink;
  faded.setAlphaF(static_cast<float>(faint));
  const qreal middle = strip.center().y();
  qreal x = strip.left() + sidePadding;
  drawWifi(painter, QRectF(x, middle - glyphHeight / 2, wifiWidth, glyphHeight), faded);
  x += wifiWidth + spacing;

  const QRectF item(x, middle - (MenuBarSundial::side + 8) / 2, measured.item, MenuBarSundial::side + 8);
  QColor tint = appearance.ink;
  tint.setAlphaF(0.12f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(tint);
  painter.drawRoundedRect(item, 6, 6);
  painter.save();
  painter.translate(item.left() + 8, item.top() + 4);
  MenuBarSundial::draw(painter, appearance.ink, appearance.ink);
  painter.restore();
  painter.setPen(appearance.ink);
  painter.setFont(stripFont());
  painter.drawText(
      QRectF(item.left() + 8 + MenuBarSundial::side + 5, item.top(), measured.item, item.height()),
      Qt::AlignLeft | Qt::AlignVCenter, elapsedText);
  x += measured.item + spacing;

  drawBattery(painter, QRectF(x, middle - glyphHeight / 2, batteryWidth, glyphHeight), faded);
  x += batteryWidth + spacing;
  painter.setPen(faded);
  painter.setFont(stripFont());
  painter.drawText(QRectF(x, strip.top(), measured.clock + 2, stripHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   clockText);
}

}  // namespace tallyvane
