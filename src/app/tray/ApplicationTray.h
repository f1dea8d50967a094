#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/tray/MenuBarExtra.h"

namespace tallyvane {

class LauncherQuicklist;
class StatusNotifierTray;
class TimerMenuSource;
class TrayCommands;
class TrayPresence;
struct MenuSpec;

// The application's tray item: the label drawn from the source's label state, the menu built from
// fresh copies of the source's state each time it is shown, and its rows wired to the source's
// intents and the shell's commands. Taking the item out destroys it; putting it back makes it
// anew. The launcher's quicklist, when there is one, shows the timer rows as a snapshot while
// signed in and is sent again whenever they change, whether or not the tray item is shown.
// Main thread only; the source and the commands outlive it.
class ApplicationTray final : public QObject, public MenuBarExtra {
  Q_OBJECT

 public:
  using ItemFactory = std::function<std::unique_ptr<StatusNotifierTray>()>;

  ApplicationTray(TimerMenuSource& source, TrayCommands& commands, ItemFactory makeItem,
                  QObject* parent = nullptr);
  ~ApplicationTray() override;

  // The launcher's quicklist (none to stop using one); it must outlive this tray or be reset first.
  void setQuicklist(LauncherQuicklist* quicklist);

  void setInserted(bool inserted) override;
  bool hostAvailable() const override;

  MenuSpec menu();
  // The launcher's snapshot menu: none while signed out or while timers cannot be used.
  std::optional<MenuSpec> dockMenu();

  // The web application's address under the service's base URL.
  static std::string webAddress(const std::string& baseURL);

 private:
  struct Shown;
  void stateChanged();

  TimerMenuSource& source_;
  TrayCommands& commands_;
  ItemFactory makeItem_;
  std::unique_ptr<Shown> shown_;
  LauncherQuicklist* quicklist_ = nullptr;
  bool rebuilding_ = false;
};

}  // namespace tallyvane
