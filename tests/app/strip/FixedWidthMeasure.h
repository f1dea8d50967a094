#pragma once

#include <string>

#include "app/strip/MenuBarTextMeasure.h"
#include "app/strip/MenuBarTypography.h"
#include "foundation/Text.h"

namespace tallyvane {

// Every character as wide as every other: 8 points in the one-row font, 5 in the two-row font.
class FixedWidthMeasure final : public MenuBarTextMeasure {
 public:
  static constexpr qreal oneRow = 8;
  static constexpr qreal twoRow = 5;

  qreal width(const QString& text, const QFont& font) const override {
    const bool small = font.pointSizeF() == MenuBarTypography::twoRowSize;
    return static_cast<qreal>(Text::characterCount(text.toStdString())) * (small ? twoRow : oneRow);
  }
};

}  // namespace tallyvane
