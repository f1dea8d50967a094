#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include "app/runtime/ThreadChecker.h"
#include "app/system/MenuSpec.h"
#include "app/system/StatusNotifierTray.h"

namespace tallyvane {

// Puts the application in the desktop's tray: our StatusNotifierItem while the desktop's watcher
// reports a host, otherwise Qt's own tray icon (the glyph, with the strip text in its tooltip)
// where Qt finds a tray, never both. Qt's icon waits until the item knows the host state, so a
// panel that shows our item never shows Qt's for a moment first. Without either the application
// has no tray, which `trayShown()` reports at once. The menu is asked of `menuSource` afresh each time a tray
// is about to show it; `menuChanged()` hands the current one to the host. Main thread only.
class TrayPresence : public QObject {
  Q_OBJECT

 public:
  enum class Mode { statusNotifier, systemTrayIcon, none };

  TrayPresence(StatusNotifierTray& item, std::function<MenuSpec()> menuSource,
               std::function<bool()> systemTrayAvailable = &QSystemTrayIcon::isSystemTrayAvailable,
               QObject* parent = nullptr);
  ~TrayPresence() override;

  Mode mode() const { return mode_; }
  bool trayShown() const { return mode_ != Mode::none; }

  // Hands the picture to whichever tray shows it.
  void setPicture(const TrayPicture& picture);
  // The state behind the menu changed: rebuild it now.
  void menuChanged();
  // Decide again between the two trays (also done whenever the host state changes).
  void update();

  // The tooltip of Qt's tray icon: the strip text above the spoken description. Qt renders a
  // tooltip that looks like markup as rich text, so it is always given as escaped rich text.
  static QString fallbackToolTip(const TrayPicture& picture);

  // The menu a click on a host that does not open it itself shows at the pointer.
  QMenu& popupMenu() { return popup_; }

 Q_SIGNALS:
  void trayShownChanged(bool shown);
  void modeChanged(tallyvane::TrayPresence::Mode mode);

 private:
  // Where every member is called: the thread that calls first (the main thread).
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  MenuSpec freshMenu();
  // Hands the current picture to Qt's tray icon; `before` is what it showed, none for nothing.
  void showInFallback(const std::optional<TrayPicture>& before);
  void showPopup();

  StatusNotifierTray& item_;
  std::function<MenuSpec()> menuSource_;
  std::function<bool()> systemTrayAvailable_;
  Mode mode_ = Mode::none;
  bool decided_ = false;
  std::optional<TrayPicture> picture_;
  std::unique_ptr<QSystemTrayIcon> fallback_;
  QMenu fallbackMenu_;
  QMenu popup_;
};

}  // namespace tallyvane
