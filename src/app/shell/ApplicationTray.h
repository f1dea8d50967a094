#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/MenuBarExtra.h"
#include "app/tray/ActivityMenuState.h"
#include "app/tray/TimerMenuState.h"
#include "app/tray/TrayLabel.h"

namespace tallyvane {

class ActivityController;
class LauncherQuicklist;
class StatusNotifierTray;
class TallyvaneActivityApp;
class TimerController;
class TrayPresence;
class UrlOpener;
struct MenuSpec;

// The application's tray item: the label drawn from the timer controller, the menu built from
// fresh copies of both controllers' state each time it is shown, and its rows wired to the
// controllers and the shell. Taking the item out destroys it; putting it back makes it anew. The
// launcher's quicklist, when there is one, shows the timer rows as a snapshot while signed in and
// is sent again whenever they change, whether or not the tray item is shown.
// Main thread only; the controllers and the shell outlive it.
class ApplicationTray final : public QObject, public MenuBarExtra {
  Q_OBJECT

 public:
  using ItemFactory = std::function<std::unique_ptr<StatusNotifierTray>()>;

  ApplicationTray(TimerController& timers, ActivityController& activity, TallyvaneActivityApp& app,
                  UrlOpener& urlOpener, ItemFactory makeItem, QObject* parent = nullptr);
  ~ApplicationTray() override;

  // The launcher's quicklist (none to stop using one); it must outlive this tray or be reset first.
  void setQuicklist(LauncherQuicklist* quicklist);

  void setInserted(bool inserted) override;
  bool hostAvailable() const override;

  // Copies of the controllers' state as the menus read them now.
  static TimerMenuState timerState(const TimerController& timers);
  static ActivityMenuState activityState(const ActivityController& activity);
  static TrayLabelState labelState(TimerController& timers);
  MenuSpec menu();
  // The launcher's snapshot menu: none while signed out or while timers cannot be used.
  std::optional<MenuSpec> dockMenu();

  // The web application's address under the service's base URL.
  static std::string webAddress(const std::string& baseURL);

 private:
  struct Shown;
  void stateChanged();

  TimerController& timers_;
  ActivityController& activity_;
  TallyvaneActivityApp& app_;
  UrlOpener& urlOpener_;
  ItemFactory makeItem_;
  std::unique_ptr<Shown> shown_;
  LauncherQuicklist* quicklist_ = nullptr;
  bool rebuilding_ = false;
};

}  // namespace tallyvane
