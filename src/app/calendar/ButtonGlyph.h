#pragma once

#include <QIcon>
#include <QPalette>
#include <functional>

class QPainter;

namespace tallyvane {

// A 14 × 14 glyph for a tool button, drawn at 1x and 2x in the button's text colour for its normal
// and disabled states, so a disabled look follows the palette. `draw` paints with the pen set.
QIcon buttonGlyph(const QPalette& palette, qreal penWidth, const std::function<void(QPainter&)>& draw);

}  // namespace tallyvane
