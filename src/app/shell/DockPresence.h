#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWindow>

#include "app/runtime/ThreadChecker.h"
#include "app/system/Settings.h"
#include "app/system/TaskbarPresence.h"

namespace tallyvane {

// Decides whether the activity window has a taskbar entry. With the tray item shown, the
// application lives in the tray and the window is listed in the taskbar only while it is shown,
// the user wants it listed ("showInDock") and no launch hold applies; without the tray item the
// window is always listed, so the application can always be reached. A burst of requests settles
// into one evaluation 0.15 s after the last. Other windows (onboarding, start timer) keep their
// taskbar entries. Main thread only.
class DockPresence : public QObject {
  Q_OBJECT

 public:
  enum class Policy { regular, accessory };

  // The user's stored preferences: `read` gives the stored value when it is a Boolean.
  struct Preferences {
    std::function<std::optional<bool>(const QString& key)> read;
    std::function<void(const QString& key, bool value)> write;
  };

  static constexpr std::chrono::milliseconds settleDelay{150};
  static inline const QString showInDockKey = QString::fromUtf8(Settings::showInDock.key);
  static inline const QString showInMenuBarKey = QString::fromUtf8(Settings::showInMenuBar.key);

  // `trayHostRunning` tells whether a tray host shows our item; without one the tray counts as
  // off, and the stored preference is left as it is.
  DockPresence(Preferences preferences, TaskbarPresence& taskbar, std::function<bool()> trayHostRunning,
               QObject* parent = nullptr);
  ~DockPresence() override;

  bool showsInDock() const { return showsInDock_; }
  void setShowsInDock(bool value);
  bool showsInMenuBar() const { return showsInMenuBar_; }
  void setShowsInMenuBar(bool value);
  bool holdsForLaunch() const { return holdsForLaunch_; }
  void setHoldsForLaunch(bool value) { holdsForLaunch_ = value; }

  QWindow* window() const { return window_.data(); }
  // Follows that window's events from now on; the caller schedules an update.
  void setWindow(QWindow* window);

  void scheduleUpdate();
  bool updatePending() const { return settle_.isActive(); }

  // Call when the stored preferences changed elsewhere (the tray item was removed by the user):
  // `showsInMenuBar` follows the stored value. A change of "showInDock" made elsewhere is not
  // followed while the application runs.
  void followStoredPreferences();

  // The policy last given to the window, if any.
  std::optional<Policy> appliedPolicy() const { return applied_; }

  static Policy wantedPolicy(bool menuBarShown, bool showsInDock, bool windowShown, bool holdsForLaunch);

 Q_SIGNALS:
  void showsInDockChanged(bool value);
  void showsInMenuBarChanged(bool value);
  // After every evaluation of the rule.
  void updated();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Where every member is called: the thread that calls first (the main thread).
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  bool storedValue(const Setting<bool>& setting) const;
  bool windowShown() const;
  void update();

  Preferences preferences_;
  TaskbarPresence& taskbar_;
  std::function<bool()> trayHostRunning_;
  bool showsInDock_;
  bool showsInMenuBar_;
  bool holdsForLaunch_ = false;
  QPointer<QWindow> window_;
  QTimer settle_;
  std::optional<Policy> applied_;
  bool appliedWhileShown_ = false;
};

}  // namespace tallyvane
