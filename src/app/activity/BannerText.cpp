#include "app/activity/BannerText.h"

#include <QLabel>
#include <QPainter>

namespace tallyvane {

QSize ElidingLabel::minimumSizeHint() const {
  return {fontMetrics().horizontalAdvance(QStringLiteral("W\u2026")), QLabel::minimumSizeHint().height()};
}

void ElidingLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QRect box = contentsRect();
  painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
}

}  // namespace tallyvane

namespace tallyvane::BannerText {

namespace {

template <class Label>
Label* made(int pixelSize, QFont::Weight weight, QWidget* parent) {
  auto* label = new Label(parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  label->setFont(font);
  return label;
}

}  // namespace

QLabel* label(int pixelSize, QFont::Weight weight, QWidget* parent) {
  return made<QLabel>(pixelSize, weight, parent);
}

ElidingLabel* elidingLabel(int pixelSize, QFont::Weight weight, QWidget* parent) {
  return made<ElidingLabel>(pixelSize, weight, parent);
}

void color(QLabel& label, const QColor& color) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  label.setPalette(palette);
}

}  // namespace tallyvane::BannerText
