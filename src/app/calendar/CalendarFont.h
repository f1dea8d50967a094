#pragma once

#include <QFont>

namespace tallyvane {

// The system font at a size in logical pixels, which may be fractional (10.5): Qt keeps pixel
// sizes whole, so the size is set in points at Qt's 96 logical pixels per inch.
inline QFont calendarFont(QFont font, qreal pixels, QFont::Weight weight = QFont::Normal) {
  font.setPointSizeF(pixels * 72.0 / 96.0);
  font.setWeight(weight);
  return font;
}

}  // namespace tallyvane
