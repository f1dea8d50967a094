#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

#include "app/strip/MenuBarTextMeasure.h"
#include "app/strip/MenuBarTypography.h"

namespace tallyvane {

// The tray strip as one picture: the mark (or a warning triangle) in an 18-point square, and the
// strip text to its right on one row or two smaller ones. Text is measured, cut and placed once by
// `make`; `image` only draws the prepared rows, at any pixel ratio.
//
// A "template" strip (idle, or showing a warning) is drawn in one ink: the palette's text colour.
// A running strip uses that ink too and adds the brand colour to the gnomon. A tray item cannot
// learn the colour of the panel behind it, which follows the panel's own theme rather than the
// application's scheme, so its picture (`edgedImage`) also carries an edge all round its marks.
class MenuBarImage {
 public:
  // Gap between the glyph square and the text; the text starts at x = 22.
  static constexpr qreal gap = 4;
  static constexpr qreal oneRowHeight = 18;
  static constexpr qreal twoRowHeight = 22;

  // The gnomon's colour in a running strip (FF5C35).
  static QColor gnomon();

  static MenuBarImage make(const std::vector<std::string>& segments, bool running, bool warning,
                           const MenuBarTextMeasure& measure = MenuBarTextMeasure::fonts());

  // In points (logical pixels).
  QSize size() const { return size_; }
  bool isTemplate() const { return template_; }
  // The rows as drawn, cut to the greatest width with "…" where needed.
  std::vector<QString> lines() const;

  // The picture at `devicePixelRatio` pixels per point, in `ink`.
  QImage image(qreal devicePixelRatio, const QColor& ink) const;
  // The same in the desktop palette's text colour.
  QImage image(qreal devicePixelRatio = 1) const;
  // The picture in `ink` with an edge all round every mark, white around a dark ink and black around
  // a light one, so that on any ground one of the two stands out; the glyph is drawn smaller,
  // keeping its edge inside the square. The edge is wide enough to stay whole where a panel scales
  // the picture down to its icon size.
  QImage edgedImage(qreal devicePixelRatio, const QColor& ink) const;
  // The same in the desktop palette's text colour.
  QImage edgedImage(qreal devicePixelRatio = 1) const;

 private:
  struct Line {
    QString text;
    qreal baseline = 0;  // y, growing downward from the top of the picture
  };

  MenuBarImage() = default;
  // The marks alone; for a panel (`edged`), the glyph drawn smaller, leaving room for its edge, and
  // the dial's rim whole in the ink, in front of the gnomon.
  QImage paint(qreal devicePixelRatio, const QColor& ink, bool edged) const;

  QSize size_;
  bool template_ = true;
  bool warning_ = false;
  QFont font_;
  std::vector<Line> lines_;
};

}  // namespace tallyvane
