#pragma once

#include <QFont>

#include <string>
#include <vector>

#include "app/strip/MenuBarTextMeasure.h"

namespace tallyvane {

// The font and rows of the strip text: one row when the joined segments fit, else two smaller
// rows split where the wider row is narrowest.
struct MenuBarTypography {
  // The widest text, in points: a wider one goes to two rows, and each row is cut to it.
  static constexpr qreal greatestWidth = 140;
  static constexpr qreal twoRowSize = 9.5;

  QFont font;
  std::vector<std::string> rows;  // none, one or two; top row first

  explicit MenuBarTypography(const std::vector<std::string>& segments,
                             const MenuBarTextMeasure& measure = MenuBarTextMeasure::fonts());

  // The strip's face at `size` points: condensed, with digits of one width (DejaVu's default
  // digits are tabular, and Qt cannot ask a font for that feature).
  static QFont makeFont(qreal size, QFont::Weight weight);
  // The size of one-row text: the desktop's menu font in points, at most what fits the strip's
  // 18-point height.
  static qreal menuFontSize();
};

}  // namespace tallyvane
