#include "app/style/ActivityAppearance.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

#include <utility>

namespace tallyvane {
namespace {

QColor rgb(unsigned value) {
  return QColor::fromRgb(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                         static_cast<int>(value & 0xFF));
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

class PaletteWatch final : public QObject {
 public:
  PaletteWatch(QWidget& widget, std::function<void(const ActivityAppearance&)> apply)
      : QObject(&widget), widget_(widget), apply_(std::move(apply)) {
    widget.installEventFilter(this);
    apply_(ActivityAppearance::of(widget.palette()));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &widget_ && event->type() == QEvent::PaletteChange) {
      apply_(ActivityAppearance::of(widget_.palette()));
    }
    return false;
  }

 private:
  QWidget& widget_;
  std::function<void(const ActivityAppearance&)> apply_;
};

}  // namespace

ActivityAppearance::ActivityAppearance(ColorScheme scheme) {
  const bool dark = scheme == ColorScheme::dark;
  background = rgb(dark ? 0x181816 : 0xFDFDFD);
  surface = dark ? rgb(0x242420) : QColor(Qt::white);
  softSurface = rgb(dark ? 0x30302A : 0xF7F7F7);
  ink = rgb(dark ? 0xF4F3EF : 0x181816);
  muted = rgb(dark ? 0xB3B1A7 : 0x6E6C64);
  line = rgb(dark ? 0x46463D : 0xEBEBEB);
  accentSoft = rgb(dark ? 0x482A21 : 0xFFE7DF);
  accentText = rgb(dark ? 0xFF987E : 0xE34621);
}

QPalette ActivityAppearance::palette(const QPalette& base) const {
  QPalette colours = base;
  // The bevels of buttons and frames are shades of the button's colour, as the toolkit derives them.
  const QPalette shades(softSurface, background);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    for (const QPalette::ColorRole role :
         {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow}) {
      colours.setColor(group, role, shades.color(group, role));
    }
    colours.setColor(group, QPalette::Window, background);
    colours.setColor(group, QPalette::Base, surface);
    colours.setColor(group, QPalette::AlternateBase, softSurface);
    colours.setColor(group, QPalette::Button, softSurface);
    colours.setColor(group, QPalette::ToolTipBase, surface);
    colours.setColor(group, QPalette::ToolTipText, ink);
    colours.setColor(group, QPalette::PlaceholderText, muted);
    colours.setColor(group, QPalette::Link, accentText);
    colours.setColor(group, QPalette::LinkVisited, accentText);
    colours.setColor(group, QPalette::BrightText, background);
    const QColor text = group == QPalette::Disabled ? muted : ink;
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      colours.setColor(group, role, text);
    }
  }
  return colours;
}

ActivityAppearance::ColorScheme ActivityAppearance::colorScheme(const QPalette& palette) {
  return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF()
             ? ColorScheme::dark
             : ColorScheme::light;
}

void ActivityAppearance::follow(QWidget& widget, std::function<void(const ActivityAppearance&)> apply) {
  new PaletteWatch(widget, std::move(apply));  // owned by the widget
}

QColor ActivityAppearance::accent() {
  return rgb(0xFF5C35);
}

std::optional<QColor> ActivityAppearance::color(std::string_view hex) {
  if (hex.size() != 7 || hex[0] != '#') {
    return std::nullopt;
  }
  unsigned value = 0;
  for (char c : hex.substr(1)) {
    const int digit = hexDigit(c);
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return rgb(value);
}

}  // namespace tallyvane
