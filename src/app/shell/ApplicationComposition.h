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
#include "app/shell/SignInAnswerQueue.h"
#include "app/style/AppearancePreference.h"
#include "net/QelTransport.h"
#include "service/TallyvaneCredentialStore.h"

namespace tallyvane {

class ActivityController;
struct ActivityControllerDependencies;
class ActivityOnboardingModel;
class LoginItem;
class NetworkMonitor;
class Preferences;
class SystemEvents;
class TimerController;
class UrlOpener;
class WindowRouter;
namespace rt {
class Executor;
}

// Builds the application's controllers from the services main.cpp made (the Linux ones passed in
// through their interfaces) and wires them: the timer controller made for the Auto Track
// controller, the system's events and the network path to the timer controller, and what the shell
// needs of both. Destroyed after the shell's windows, before the services. Main thread only.
class ApplicationComposition final : public QObject, public SignInSink {
  Q_OBJECT

 public:
  struct Services {
    rt::Executor* executor = nullptr;
    rt::Pools pools;
    Preferences* preferences = nullptr;
    SystemEvents* systemEvents = nullptr;
    NetworkMonitor* network = nullptr;
    TallyvaneCredentialStore* credentials = nullptr;
    LoginItem* loginItem = nullptr;
    UrlOpener* urlOpener = nullptr;
    std::function<bool()> screenAccessPreflight;
    std::function<std::shared_ptr<const QelTransport>()> makeTransport;
    // Where the activity data lives; empty for the default under $XDG_DATA_HOME.
    std::filesystem::path dataRoot;
    // The application's arguments without the program path, and the build's server setting.
    std::vector<std::string> arguments;
    std::optional<std::string> configuredServer;
    // Asks the application to quit by its usual way out (a relaunch ends this process so).
    std::function<void()> quit;
    // Adds what the collection loop reads from the desktop (the capture, the front application,
    // idle time, secure input); nothing is collected without it.
    std::function<void(ActivityControllerDependencies&)> addCollection;
  };

  // Throws what ActivityController throws for an invalid service origin.
  explicit ApplicationComposition(Services services, QObject* parent = nullptr);
  ~ApplicationComposition() override;

  ActivityController& activity() { return *activity_; }
  TimerController& timers() { return *timers_; }

  // What the shell takes; `owner` is left for the caller, who keeps this object alive.
  ApplicationControllers controllers();
  // The "start-timer" window over the timer controller.
  void registerWindows(WindowRouter& router);

  void completeSignIn(const std::string& url, std::function<void()> done) override;

 private:
  void wireEvents();
  QWidget* makeActivityWindow(CompanionView::Actions actions);

  Services services_;
  // The timer controller outlives the Auto Track controller, which drives it through an adapter.
  std::unique_ptr<TimerController> timers_;
  std::unique_ptr<ActivityController> activity_;
  std::unique_ptr<ActivityOnboardingModel> onboarding_;
  // The activity window's view of the controllers, its colours and the icons of its cards.
  std::unique_ptr<ActivityCompanionSource> companion_;
  std::unique_ptr<FixedAppearancePreference> appearance_;
  std::unique_ptr<ApplicationIconCache> icons_;
  // Starts from the start-timer window and sign-in completions; last, so destroyed first.
  std::unique_ptr<rt::TaskScope> tasks_;
};

}  // namespace tallyvane
