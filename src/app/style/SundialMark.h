#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;

namespace tallyvane {

// The application's mark: an oval dial with a curved gnomon rising from near its centre, drawn
// from paths on a 32-unit grid. The dial takes the surrounding text colour (or the one given);
// the gnomon is always the brand accent. Hidden from accessibility: it only decorates.
class SundialMark final : public QWidget {
 public:
  explicit SundialMark(qreal size, QWidget* parent = nullptr);

  // The dial's colour; none follows the palette's window text.
  void setForeground(std::optional<QColor> color);

  // Draws the mark into `square` (its width sets the scale). The gnomon is filled and outlined; it
  // crosses the dial's rim, which `dialInFront` draws over it, keeping the rim whole.
  static void paint(QPainter& painter, const QRectF& square, const QColor& dial, const QColor& gnomon,
                    bool dialInFront = false);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal size_;
  std::optional<QColor> foreground_;
};

}  // namespace tallyvane
