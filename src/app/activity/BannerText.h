#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

class QWidget;

namespace tallyvane {

// A one-line label that ends in "…" when it is narrower than its text.
class ElidingLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tallyvane

namespace tallyvane::BannerText {

// A plain-text label in the system font at `pixelSize` and `weight`.
QLabel* label(int pixelSize, QFont::Weight weight, QWidget* parent);
// The same, cut with "…" to the width it gets.
ElidingLabel* elidingLabel(int pixelSize, QFont::Weight weight, QWidget* parent);
// Sets the label's text colour.
void color(QLabel& label, const QColor& color);

}  // namespace tallyvane::BannerText
