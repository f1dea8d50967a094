#include "app/strip/MenuBarTextMeasure.h"

#include <QFontMetricsF>
#include <QImage>

namespace tallyvane {
namespace {

// 72 dots per inch, in dots per metre: a point is then one pixel.
constexpr int pointsPerMetre = 2835;

class FontMeasure final : public MenuBarTextMeasure {
 public:
  FontMeasure() : device_(1, 1, QImage::Format_ARGB32_Premultiplied) { usePoints(device_); }

  qreal width(const QString& text, const QFont& font) const override {
    return QFontMetricsF(font, &device_).horizontalAdvance(text);
  }

 private:
  QImage device_;
};

}  // namespace

const MenuBarTextMeasure& MenuBarTextMeasure::fonts() {
  static const FontMeasure measure;
  return measure;
}

void MenuBarTextMeasure::usePoints(QImage& image) {
  image.setDotsPerMeterX(pointsPerMetre);
  image.setDotsPerMeterY(pointsPerMetre);
}

}  // namespace tallyvane
