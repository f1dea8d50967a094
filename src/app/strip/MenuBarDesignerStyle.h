#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include <algorithm>

namespace tallyvane {

// The colours and type of the strip designer, taken from the widget's palette and font so that
// they follow the desktop's theme.
namespace MenuBarDesignerStyle {

inline QColor withAlpha(QColor color, qreal alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

inline QColor primary(const QPalette& palette) {
  return palette.color(QPalette::WindowText);
}
inline QColor secondary(const QPalette& palette) {
  return withAlpha(primary(palette), 0.6);
}
inline QColor tertiary(const QPalette& palette) {
  return withAlpha(primary(palette), 0.35);
}
// The fill of controls such as the palette's capsules.
inline QColor control(const QPalette& palette) {
  return palette.color(QPalette::Button);
}

// The text of labels and hints.
inline QFont callout(QFont font) {
  return font;
}
inline QFont calloutMedium(QFont font) {
  font.setWeight(QFont::Medium);
  return font;
}
inline QFont caption(QFont font) {
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * 0.88);
  } else if (font.pixelSize() > 0) {
    font.setPixelSize(std::max(1, font.pixelSize() * 7 / 8));
  }
  return font;
}

}  // namespace MenuBarDesignerStyle
}  // namespace tallyvane
