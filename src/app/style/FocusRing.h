#pragma once

#include <QRectF>

class QKeyEvent;
class QPainter;

namespace tallyvane {

// The ring a painted control draws while it has the keyboard focus: the brand accent, inside the
// control's own rounded outline, so a neighbour never hides it and the selection border (ink) stays
// told apart from it, in the light and the dark scheme alike.
namespace FocusRing {

void draw(QPainter& painter, const QRectF& outline, qreal radius);
// Whether `event` is Return (or the keypad's Enter) with no other modifier: a focused control that
// draws the ring opens on it as on Space.
bool opens(const QKeyEvent& event);

}  // namespace FocusRing
}  // namespace tallyvane
