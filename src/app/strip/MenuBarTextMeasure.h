#pragma once

#include <QFont>
#include <QString>

class QImage;

namespace tallyvane {

// Measures strip text. The strip works in points, where one point is one logical pixel of the
// panel; the real measure reads the fonts as drawn on a device of 72 dots per inch, so a font's
// point size is its size in logical pixels.
class MenuBarTextMeasure {
 public:
  virtual ~MenuBarTextMeasure() = default;

  // The advance of `text` set on one line in `font`, in points.
  virtual qreal width(const QString& text, const QFont& font) const = 0;

  // Measures with the fonts themselves.
  static const MenuBarTextMeasure& fonts();

  // Makes `image` count one point per logical pixel, for drawing what the measure measured.
  static void usePoints(QImage& image);
};

}  // namespace tallyvane
