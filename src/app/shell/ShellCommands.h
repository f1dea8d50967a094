#pragma once

#include <QAction>
#include <QObject>
#include <functional>

class QWidget;

namespace tallyvane {

// The application's commands: "Settings…" (Ctrl+,), "Quit Tallyvane" (Ctrl+Q), "Start New Timer…"
// (Ctrl+N, the key the tray menu's row shows) and "Check for Updates…", which exists only while
// updating is enabled. Their shortcuts work in every window of
// the application the commands are attached to; the tray menu shows the same actions.
class ShellCommands : public QObject {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> showSettings;
    std::function<void()> quit;
    std::function<void()> checkForUpdates;
    std::function<void()> startNewTimer;
  };

  ShellCommands(Actions actions, bool updatesEnabled, QObject* parent = nullptr);

  QAction& settings() { return settings_; }
  QAction& quit() { return quit_; }
  QAction& startNewTimer() { return startNewTimer_; }
  // Visible only while updating is enabled (it is off in this build).
  QAction& checkForUpdates() { return checkForUpdates_; }

  // Adds the commands to `window`, so their shortcuts reach it while it is active.
  void attachTo(QWidget& window);

 private:
  QAction settings_;
  QAction quit_;
  QAction startNewTimer_;
  QAction checkForUpdates_;
};

}  // namespace tallyvane
