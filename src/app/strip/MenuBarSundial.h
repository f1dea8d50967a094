#pragma once

#include <QColor>
#include <QImage>

class QPainter;

namespace tallyvane {

// The application's mark: a dial ring and its gnomon, drawn as paths in an 18-point square.
struct MenuBarSundial {
  static constexpr qreal side = 18;

  // Draws into the 18-point square at the painter's origin, y growing downward.
  static void draw(QPainter& painter, const QColor& dial, const QColor& gnomon, bool dialInFront = false);
  // The mark alone, all in `ink`, at `devicePixelRatio` pixels per point.
  static QImage image(qreal devicePixelRatio, const QColor& ink);
  // The same in the desktop palette's text colour.
  static QImage image(qreal devicePixelRatio = 1);
};

}  // namespace tallyvane
