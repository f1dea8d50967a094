#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace tallyvane {

class ActivityController;
class ActivitySettingsModel;
class AppearancePreference;
class AppUpdater;
class DockPresence;
class MenuBarLayoutBinding;
class SettingsSheet;
class TimerController;
class UrlOpener;
namespace rt {
class BlockingPool;
class Executor;
}  // namespace rt

// What the settings sheet reaches of the shell: the presence preferences, the update wrapper and
// the shell's own actions for "Sign In…" and "Check for Updates…".
struct SettingsSheetShell {
  DockPresence* dock = nullptr;
  // None, or disabled: the Updates section holds only the version.
  AppUpdater* updater = nullptr;
  std::function<void()> signIn;
  std::function<void()> checkForUpdates;
};

// Makes the settings sheet over the controllers the composition built, one sheet per showing, each
// a child of the activity window. The model and the strip binding are shared by every sheet and
// outlive them. Main thread only; the controllers outlive this object.
class SettingsSheetMaker final {
 public:
  // `files` reads the installed applications' desktop entries for each sheet.
  SettingsSheetMaker(ActivityController& activity, TimerController& timers, rt::Executor& executor,
                     rt::BlockingPool* files, UrlOpener* opener, const AppearancePreference& appearance);
  ~SettingsSheetMaker();

  SettingsSheet* make(QWidget& window, const SettingsSheetShell& shell);

 private:
  ActivityController& activity_;
  TimerController& timers_;
  rt::Executor& executor_;
  rt::BlockingPool* files_;
  UrlOpener* opener_;
  const AppearancePreference& appearance_;
  std::unique_ptr<ActivitySettingsModel> model_;
  std::unique_ptr<MenuBarLayoutBinding> strip_;
};

}  // namespace tallyvane
