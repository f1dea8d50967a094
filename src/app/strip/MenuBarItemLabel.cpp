#include "app/strip/MenuBarItemLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/strip/MenuBarDesignerStyle.h"
#include "app/strip/MenuBarGlyphs.h"
#include "app/style/FocusRing.h"

namespace tallyvane {
namespace {

constexpr qreal horizontalInset = 9;
constexpr qreal verticalInset = 4;
constexpr qreal iconSpacing = 5;
constexpr qreal shadowDrop = 0.5;

qreal iconSide(const QFont& font) {
  return std::round(QFontMetricsF(font).height() * 0.85);
}

}  // namespace

MenuBarItemLabel::MenuBarItemLabel(MenuBarItem item, const QString& title, QWidget* parent)
    : QWidget(parent), item_(item), title_(title) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFont(MenuBarDesignerStyle::callout(font()));
  setAccessibleName(title);
  // Reached by Tab in the palette: the menu key opens the menu that adds it to a strip.
  setFocusPolicy(Qt::TabFocus);
}

QSize MenuBarItemLabel::sizeHint() const {
  const QFontMetricsF metrics(font());
  const qreal content = iconSide(font()) + iconSpacing + metrics.horizontalAdvance(title_);
  return {static_cast<int>(std::ceil(content + 2 * horizontalInset)),
          static_cast<int>(std::ceil(metrics.height() + 2 * verticalInset + shadowDrop))};
}

void MenuBarItemLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const QRectF capsule(0.5, 0, width() - 1.0, height() - 1.0);
  const qreal radius = capsule.height() / 2;
  QPainterPath shape;
  shape.addRoundedRect(capsule, radius, radius);
  // A soft shadow just below the capsule.
  painter.fillPath(shape.translated(0, shadowDrop), QColor(0, 0, 0, 46));
  painter.fillPath(shape, MenuBarDesignerStyle::control(palette()));

  const QColor ink = MenuBarDesignerStyle::primary(palette());
  const qreal side = iconSide(font());
  MenuBarGlyphs::draw(painter, MenuBarGlyphs::of(item_),
                      QRectF(horizontalInset, capsule.center().y() - side / 2, side, side), ink);
  painter.setPen(ink);
  painter.setFont(font());
  painter.drawText(QRectF(horizontalInset + side + iconSpacing, 0, width(), capsule.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
  if (hasFocus()) {
    FocusRing::draw(painter, capsule, radius);
  }
}

QPixmap MenuBarItemLabel::picture(MenuBarItem item, const QString& title, const QWidget& style) {
  MenuBarItemLabel label(item, title);
  label.setPalette(style.palette());
  label.setFont(style.font());
  label.resize(label.sizeHint());
  QPixmap pixmap(label.size() * style.devicePixelRatio());
  pixmap.setDevicePixelRatio(style.devicePixelRatio());
  pixmap.fill(Qt::transparent);
  label.render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
  return pixmap;
}

}  // namespace tallyvane
