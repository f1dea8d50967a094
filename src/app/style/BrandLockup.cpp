#include "app/style/BrandLockup.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/style/ActivityAppearance.h"
#include "app/style/SundialMark.h"

namespace tallyvane {
namespace {

constexpr qreal markSize = 20;
constexpr qreal spacing = 7;

QString word() {
  return QStringLiteral("Tallyvane");
}

QFont wordFont(QFont font) {
  font.setPixelSize(14);
  font.setWeight(QFont::DemiBold);
  return font;
}

}  // namespace

BrandLockup::BrandLockup(QWidget* parent) : QWidget(parent) {
  setAccessibleName(word());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BrandLockup::sizeHint() const {
  const QFontMetricsF metrics(wordFont(font()));
  const qreal width = markSize + spacing + metrics.horizontalAdvance(word());
  return {static_cast<int>(std::ceil(width)),
          static_cast<int>(std::ceil(std::max(markSize, metrics.height())))};
}

void BrandLockup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor ink = palette().color(QPalette::WindowText);
  SundialMark::paint(painter, QRectF(0, (height() - markSize) / 2, markSize, markSize), ink,
                     ActivityAppearance::accent());
  painter.setFont(wordFont(font()));
  painter.setPen(ink);
  painter.drawText(QRectF(markSize + spacing, 0, width() - markSize - spacing, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, word());
}

}  // namespace tallyvane
