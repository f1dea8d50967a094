#include "app/strip/MenuBarGlyphLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tallyvane {
namespace {

constexpr int spacing = 4;

int glyphSide(const QFont& font) {
  return static_cast<int>(std::ceil(QFontMetricsF(font).capHeight() * 1.5));
}

}  // namespace

MenuBarGlyphLabel::MenuBarGlyphLabel(MenuBarGlyphs::Glyph glyph, QWidget* parent)
    : QWidget(parent), glyph_(glyph), ink_(palette().color(QPalette::WindowText)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MenuBarGlyphLabel::setText(const QString& text) {
  text_ = text;
  setAccessibleName(text);
  updateGeometry();
  adjustSize();
  update();
}

void MenuBarGlyphLabel::setInk(const QColor& ink) {
  ink_ = ink;
  update();
}

QSize MenuBarGlyphLabel::sizeHint() const {
  const QFontMetricsF metrics(font());
  const int side = glyphSide(font());
  return {side + spacing + static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
          std::max(side, static_cast<int>(std::ceil(metrics.height())))};
}

void MenuBarGlyphLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const int side = glyphSide(font());
  MenuBarGlyphs::draw(painter, glyph_, QRectF(0, (height() - side) / 2.0, side, side), ink_);
  painter.setPen(ink_);
  painter.setFont(font());
  painter.drawText(QRectF(side + spacing, 0, width() - side - spacing, height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

}  // namespace tallyvane
