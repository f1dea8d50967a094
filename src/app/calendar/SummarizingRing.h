#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <array>
#include <compare>
#include <cstdint>
#include <list>
#include <vector>

class QPainter;

namespace tallyvane {

// The turning colours of a summarising card: the thin ring along its outline and the soft glow
// around it. The colours run round the card's centre, so every pixel needs its angle; working that
// out for every pixel of every frame was most of what a busy day's timeline cost. The angles and
// the coverage of a card's outline are worked out once per card size, and a frame only looks each
// pixel's colour up, turned, and writes the outline's pixels into an image that is then blitted.
// Looks the same as filling the card with the conical gradient and covering all but its edge.
class SummarizingRing {
 public:
  // A part's picture: the outline's rows along the top and bottom and its columns down the sides
  // between them, each an image of its own in one buffer; the rest of a card-sized image would be
  // transparent, and most of a wide card's megabytes.
  class Picture {
   public:
    // Draws the picture with its top left corner at `topLeft`: the same pixels as one image of its
    // whole size, at whole device pixels.
    void draw(QPainter& painter, QPointF topLeft) const;
    // The whole picture as one image, transparent between the bands.
    QImage image() const;

    Picture() = default;
    // Its bands look into its own pixels.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

   private:
    friend class SummarizingRing;
    struct Band {
      QImage image;  // a view into `pixels`
      QPointF at;    // in points from the picture's top left corner
    };
    std::vector<QRgb> pixels;
    std::vector<Band> bands;
    // Where `x`, `y` of the whole picture lies in `pixels`; -1 outside the bands.
    std::int64_t offsetOf(int x, int y) const;
    void make(QSize size, int thickness, qreal devicePixelRatio);
    QSize size;
    int thickness = 0;
  };

  static constexpr double cornerRadius = 8;
  static constexpr double ringWidth = 1.5;
  // How far the glow reaches past the card, in points (its widest stroke is 20 wide).
  static constexpr double reach = 12;
  // Card sizes kept (a few hundred kilobytes each for a wide card); a day shows placeholders of one
  // or two heights at one scale.
  static constexpr std::size_t capacity = 4;
  // Sizes kept apart while the sizes are transient: the heights one frame shows.
  static constexpr std::size_t transientCapacity = 2;

  // The cache's key: a card's size in points and the screen's scale in hundredths.
  struct Key {
    int width = 0;
    int height = 0;
    int scale = 100;
    auto operator<=>(const Key&) const = default;
  };
  static Key keyFor(QSizeF size, qreal devicePixelRatio);
  // `reach` in whole device pixels, so the glow image lines up with the card's pixels.
  static int reachPixels(qreal devicePixelRatio);

  // The ring of a card of `size` turned `angle` degrees clockwise: card-sized, transparent inside
  // except where the edge blends into `surface`. Draw it over the card's surface fill.
  const Picture& ring(QSizeF size, qreal devicePixelRatio, double angle, QColor surface);
  // The glow around such a card, `reachPixels` larger on every side; nothing where the card is
  // opaque.
  const Picture& glow(QSizeF size, qreal devicePixelRatio, double angle);

  // The ring's colour `turn` of the way round from its start (0 to 1).
  static QRgb colourAt(double turn);

  // The sizes held, the most recently used first.
  std::vector<Key> keys() const;

  // While the card sizes pass through values seen once (the timeline narrowing or widening under a
  // sliding pane), a size not held is kept apart from the held ones, so those sizes do not push out
  // the ones the timeline comes back to. They are dropped when the sizes settle.
  void setTransient(bool transient);

 private:
  struct Pixel {
    std::uint32_t offset;  // into the picture's pixels
    std::uint16_t step;    // where the pixel lies round the centre at angle 0
    std::uint8_t coverage;
    std::uint8_t inner;  // the coverage of the surface inside the ring
  };
  // The pixels of one part and the picture they were last written into, for which turn and surface.
  struct Part {
    std::vector<Pixel> pixels;
    Picture picture;
    int shift = -1;
    QRgb surface = 0;
  };
  struct Outline {
    Key key;
    Part ring;
    Part glow;
  };

  static const Picture& paint(Part& part, double angle, QRgb surface);

  Outline& outline(QSizeF size, qreal devicePixelRatio);
  // Works out the outline of `key` into `made`, which is empty.
  static Outline& build(Outline& made, Key key);

  std::list<Outline> outlines_;
  bool transient_ = false;
  std::list<Outline> passing_;
};

}  // namespace tallyvane
