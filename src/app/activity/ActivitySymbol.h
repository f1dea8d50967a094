#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace tallyvane {

// The small drawn symbols of the activity window's banners, bars and switcher, painted as shapes
// so they look the same whatever icon theme or fonts the desktop has.
class ActivitySymbol : public QWidget {
 public:
  enum class Shape {
    checkCircle,
    warning,
    timer,
    close,
    display,
    alertCircle,
    chevrons,
    arrowUpRight,
    arrowRight,
    check,
    gear
  };

  ActivitySymbol(Shape shape, int size, QWidget* parent = nullptr);

  void setShape(Shape shape);
  void setColor(const QColor& color);

  // Draws `shape` into `box` in `color`.
  static void paint(QPainter& painter, Shape shape, const QRectF& box, const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Shape shape_;
  QColor color_;
};

}  // namespace tallyvane
