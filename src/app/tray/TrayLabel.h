#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QObject>

#include "app/runtime/ThreadChecker.h"
#include "app/system/StatusNotifierTray.h"
#include "foundation/Date.h"
#include "strip/MenuBarLayout.h"
#include "strip/MenuBarText.h"
#include "strip/MenuBarValues.h"

namespace tallyvane {

// What the tray label reads of the timer controller at one moment.
struct TrayLabelState {
  Date minuteClock;   // advanced at each whole elapsed minute of the running timer
  Date secondsClock;  // advanced each second while the strip shows seconds, else standing still
  // The strip's values at a moment.
  std::function<MenuBarValues(Date)> valuesAt;
  MenuBarLayout layout;
  bool running = false;          // a timer runs
  bool warning = false;          // the last start or stop failed
  std::string locale = "en_US";  // an ICU locale name, for money
};

// The label as drawn at one moment.
struct TrayLabelFrame {
  Date drawnAt;
  MenuBarValues values;
  MenuBarText text;
  // Tinted like the panel's other items: unless a timer runs without a failure.
  bool isTemplate = true;
};

// The tray item's picture: the strip drawn from the timer controller's values, at the later of
// its two clocks, so the drawn time never goes back because one clock is stale. Drawn again on
// every `refresh()`, which its owner calls whenever either clock moves (it keeps no timer of its
// own, so the seconds shown are those of the controller's seconds clock); a drawing that equals
// the last one sent is not sent again. The icon is inked from the application's palette and drawn
// again when that palette changes. Main thread only.
class TrayLabel : public QObject {
  Q_OBJECT

 public:
  // `iconHoldsText`: the icon is the whole strip; otherwise it is the glyph alone and the text
  // travels as the label and in the tooltip.
  TrayLabel(std::function<TrayLabelState()> state, bool iconHoldsText, QObject* parent = nullptr);

  static TrayLabelFrame frame(const TrayLabelState& state);
  // The label text with every digit as "0": the widest form a panel should keep room for.
  static QString guide(const QString& label);
  // Draws the icon only when its text or state changed since the last drawing: with the glyph
  // alone that is once per start or stop, not once a second.
  TrayPicture picture(const TrayLabelFrame& frame, bool running, bool warning);

  // Draws now; emits `pictureChanged` when the result differs from the last one sent.
  void refresh();
  const std::optional<TrayPicture>& lastPicture() const { return last_; }

 Q_SIGNALS:
  void pictureChanged(const tallyvane::TrayPicture& picture);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Where every member is called: the thread that calls first (the main thread).
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  std::function<TrayLabelState()> state_;
  bool iconHoldsText_;
  std::optional<TrayPicture> last_;
  // The icon drawn last and what it was drawn from.
  struct DrawnIcon {
    std::vector<std::string> segments;
    bool running = false;
    bool warning = false;
    QImage icon;
    QImage icon2x;
  };
  std::optional<DrawnIcon> drawn_;
};

}  // namespace tallyvane
