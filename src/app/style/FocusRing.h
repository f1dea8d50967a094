#pragma once

#include <QRectF>

class QPainter;

namespace tallyvane {

// The ring a painted control draws while it has the keyboard focus: the brand accent, inside the
// control's own rounded outline, so a neighbour never hides it and the selection border (ink) stays
// told apart from it, in the light and the dark scheme alike.
namespace FocusRing {

void draw(QPainter& painter, const QRectF& outline, qreal radius);

}  // namespace FocusRing
}  // namespace tallyvane
