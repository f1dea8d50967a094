#pragma once

#include <QColor>

#include <functional>
#include <optional>
#include <string_view>

class QObject;
class QPalette;
class QWidget;

namespace tallyvane {

// The application's named colours for the light or the dark scheme. Views build one from their
// palette whenever they are evaluated, so the colours follow a change of desktop theme.
struct ActivityAppearance {
  enum class ColorScheme { light, dark };

  QColor background;
  QColor surface;
  QColor softSurface;
  QColor ink;
  QColor muted;
  QColor line;
  QColor accentSoft;
  QColor accentText;

  explicit ActivityAppearance(ColorScheme scheme);

  // Dark when the palette's window is darker than its window text.
  static ColorScheme colorScheme(const QPalette& palette);
  static ActivityAppearance of(const QPalette& palette) { return ActivityAppearance(colorScheme(palette)); }

  // `base` with every role that carries text or the ground behind it taken from these colours, so
  // the toolkit's own controls (buttons, fields, lists, menus) read in this scheme; the disabled
  // texts are `muted`.
  QPalette palette(const QPalette& base) const;

  // Calls `apply` with the widget's appearance now and again after every change of its palette
  // (an application palette change reaches every widget). The watch ends with the widget.
  static void follow(QWidget& widget, std::function<void(const ActivityAppearance&)> apply);

  // The brand accent, FF5C35, in both schemes.
  static QColor accent();
  // A project colour as the service sends it: "#" and exactly six hexadecimal digits, either case.
  // Anything else gives nothing.
  static std::optional<QColor> color(std::string_view hex);

  bool operator==(const ActivityAppearance&) const = default;
};

}  // namespace tallyvane
