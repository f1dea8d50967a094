#pragma once

#include <QImage>
#include <QRectF>
#include <QRgb>

#include <compare>
#include <cstddef>
#include <list>
#include <vector>

class QPainter;

namespace tallyvane {

// The backgrounds of the timeline's tiles (session cards and time entries): a rounded surface, a
// wash of the tile's colour, a bar along the leading edge and a border, drawn once per look and
// height and then blitted. A busy day's tiles share a handful of looks, and blitting costs a
// fraction of filling and stroking rounded paths for every tile on every paint (large antialiased
// fills also wake Qt's paint threads each time). Between its rounded ends a tile is the same in
// every column, so the picture is drawn narrow, its ends are copied and its middle column is
// stretched: a width change (the inspector sliding in) draws nothing anew, and a picture is small.
class TileBackdrops {
 public:
  // Looks kept, and the most pixels they may hold between them (the latest is always kept): one
  // scale shows a few heights of a few colours in three states.
  static constexpr std::size_t capacity = 48;
  static constexpr qsizetype budget = 2 * 1024 * 1024;
  // The width of each end in points, past the corners and the bar.
  static constexpr int end = 16;

  // Everything that changes the picture. Colours carry their alpha; lengths are in points.
  struct Look {
    int height = 0;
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

    // A selected tile's border: `ink`, 2 points wide just inside the edge; else a hairline of
    // `line` on the edge, its corners `lineRadius` round.
    void setBorder(bool selected, QRgb ink, QRgb line, double lineRadius);
  };

  // Draws the tile `look` at `tile` (whole points, `look.height` high). Tiles too narrow for two
  // ends, and screens of fractional scale, are drawn directly.
  void draw(QPainter& painter, const QRectF& tile, const Look& look);
  // The narrow picture for `look`, drawn on first use.
  const QImage& backdrop(const Look& look);
  // The looks held, the most recently used first.
  std::vector<Look> looks() const;

 private:
  struct Entry {
    Look look;
    QImage image;
  };
  std::list<Entry> entries_;
  qsizetype bytes_ = 0;
};

}  // namespace tallyvane
