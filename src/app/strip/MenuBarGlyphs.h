#pragma once

#include <QColor>
#include <QRectF>

#include "strip/MenuBarItem.h"

class QPainter;

namespace tallyvane {

// The small symbols of the strip designer, drawn as paths so that no icon theme is needed.
namespace MenuBarGlyphs {

enum class Glyph {
  textAlignLeft,
  folder,
  personSquare,
  timer,
  sun,
  dollarCircle,
  removeMark,  // a white cross on a filled gray circle
  noSign,
  trash,
};

// The symbol of an item in the palette and in drag previews.
Glyph of(MenuBarItem item);

// Draws `glyph` filling the square `box` in `ink` (the remove mark brings its own colours).
void draw(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& ink);

}  // namespace MenuBarGlyphs
}  // namespace tallyvane
