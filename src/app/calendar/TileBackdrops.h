#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>

#include <compare>
#include <cstddef>
#include <list>
#include <vector>

namespace tallyvane {

// The backgrounds of the timeline's tiles (session cards and time entries): a rounded surface, a
// wash of the tile's colour, a bar along the leading edge and a border, drawn once per look and
// size and then blitted. A busy day's tiles share a handful of looks, and blitting one image costs
// a fraction of filling and stroking rounded paths for every tile on every paint (large
// antialiased fills also wake Qt's paint threads each time).
class TileBackdrops {
 public:
  // Looks kept; one scale shows a few sizes of a few colours in three states.
  static constexpr std::size_t capacity = 48;

  // Everything that changes the picture. Colours carry their alpha; lengths are in points.
  struct Look {
    QSize size;
    int scale = 100;  // the screen's, in hundredths
    double radius = 0;
    QRgb surface = 0;
    QRgb wash = 0;
    double barWidth = 0;
    QRgb bar = 0;
    double borderWidth = 0;
    double borderInset = 0;  // from the tile's edge to the middle of the border
    double borderRadius = 0;
    QRgb border = 0;
    auto operator<=>(const Look&) const = default;
  };

  // The tile's picture for `look`, drawn on first use; tile-sized at `look.scale`.
  const QImage& backdrop(const Look& look);
  // The looks held, the most recently used first.
  std::vector<Look> looks() const;

 private:
  struct Entry {
    Look look;
    QImage image;
  };
  std::list<Entry> entries_;
};

}  // namespace tallyvane
