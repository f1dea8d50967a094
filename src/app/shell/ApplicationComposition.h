#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/activity/ActivityCompanionSource.h"
#include "app/autotrack/ApplicationIconCache.h"
#include "app/runtime/Pools.h"
#include "app/runtime/TaskScope.h"
#include "app/shell/ApplicationControllers.h"
#include "app/shell/ApplicationServices.h"
#include "app/shell/SettingsSheetMaker.h"
#include "app/shell/SignInAnswerQueue.h"
#include "app/style/AppearancePreference.h"
#include "app/style/ApplicationPalette.h"
#include "net/QelTransport.h"
#include "service/TallyvaneCredentialStore.h"

namespace tallyvane {

class ActivityController;
struct ActivityControllerDependencies;
class ActivityOnboardingModel;
class OnboardingModel;
class TimerController;
class WindowRouter;

// The one place the application is put together. From the services main.cpp made (the Linux ones
// passed in through their interfaces) it builds the timer controller first, with the client of the
// one origin rule, and hands it to the Auto Track controller; it gives that controller the desktop
// it reads, wires the system's events and the network path to the timer controller, tells the
// shell what it needs of both and registers every window. Destroyed after the shell's windows,
// before the services. Main thread only.
class ApplicationComposition final : public QObject, public SignInSink {
  Q_OBJECT

 public:
  // `quit` asks the application to quit by its usual way out (a relaunch ends this process so).
  // Throws what ActivityController throws for an invalid service origin.
  ApplicationComposition(ApplicationServices services, std::function<void()> quit, QObject* parent = nullptr);
  ~ApplicationComposition() override;

  ActivityController& activity() { return *activity_; }
  TimerController& timers() { return *timers_; }

  // What the shell takes; `owner` is left for the caller, who keeps this object alive.
  ApplicationControllers controllers();
  // Every window: onboarding, "start-timer", the activity window with its settings sheet and,
  // with an updater, the update window.
  void registerWindows(WindowRouter& router, const ShellWindows& shell);
  // The onboarding window over `model`, naming the web site of `origin`; made anew at each opening.
  static void registerOnboardingWindow(WindowRouter& router, OnboardingModel& model, OnboardingRouter& shell,
                                       const std::string& origin, const QUrl& desktopEntry);

  void completeSignIn(const std::string& url, std::function<void()> done) override;

 private:
  ActivityControllerDependencies dependencies(std::function<void()> quit) const;
  void wireEvents();
  QWidget* makeActivityWindow(const ShellWindows& shell);
  void presentSettings(QWidget& window, const ShellWindows& shell);

  ApplicationServices services_;
  // The timer controller outlives the Auto Track controller, which drives it through an adapter.
  std::unique_ptr<TimerController> timers_;
  std::unique_ptr<ActivityController> activity_;
  std::unique_ptr<ActivityOnboardingModel> onboarding_;
  // The activity window's view of the controllers, its colours and the icons of its cards.
  std::unique_ptr<ActivityCompanionSource> companion_;
  std::unique_ptr<AppearancePreference> appearance_;
  // Every window's controls in the scheme the desktop wishes.
  std::unique_ptr<ApplicationPalette> palette_;
  std::unique_ptr<ApplicationIconCache> icons_;
  std::unique_ptr<SettingsSheetMaker> settings_;
  // Starts from the start-timer window and sign-in completions; last, so destroyed first.
  std::unique_ptr<rt::TaskScope> tasks_;
};

}  // namespace tallyvane
