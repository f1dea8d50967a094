#pragma once

#include <QColor>
#include <QRectF>

#include "app/onboarding/OnboardingContent.h"

class QPainter;

namespace tallyvane {

// The onboarding window's small symbols, drawn as paths so no icon theme is needed.
namespace OnboardingGlyphs {

// Draws `glyph` in `color`, centred in `rect` at the largest size that fits a square.
void draw(QPainter& painter, OnboardingGlyph glyph, const QRectF& rect, const QColor& color);

}  // namespace OnboardingGlyphs
}  // namespace tallyvane
