#pragma once

#include <QRectF>

class QPainter;

namespace tallyvane {

// The application's icon: the window icon the application was given, else its sundial on a light
// rounded tile, drawn the same in both colour schemes like any application icon.
namespace ApplicationIcon {

void draw(QPainter& painter, const QRectF& rect);

}  // namespace ApplicationIcon
}  // namespace tallyvane
