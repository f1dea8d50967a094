#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <string_view>

#include "app/activity/FirstWindowRules.h"
#include "app/shell/ApplicationControllers.h"
#include "app/shell/DockPresence.h"
#include "app/shell/QuitCoordinator.h"
#include "app/shell/SignInAnswerQueue.h"

namespace tallyvane {

class OnboardingModel;
class WindowRouter;

// The shell's meeting point: takes the browser's sign-in callbacks and hands them to the
// controller once one is attached, decides what opening the running application again does,
// keeps the application running when its last window closes, and holds a quit back until the
// controller has shut down. It owns the one DockPresence. Main thread only.
class ActivityAppDelegate : public QObject {
  Q_OBJECT

 public:
  // `exitLoop` ends the event loop once a quit may go ahead (QCoreApplication::quit by default).
  ActivityAppDelegate(WindowRouter& router, DockPresence::Preferences preferences, TaskbarPresence& taskbar,
                      std::function<bool()> trayHostRunning, std::string callbackScheme,
                      std::function<void()> exitLoop = {}, QObject* parent = nullptr);
  ~ActivityAppDelegate() override;

  DockPresence& dock() { return dock_; }
  QuitCoordinator& quitCoordinator() { return quit_; }

  // Attaches the controller: sign-in callbacks waiting in the queue are handed over, oldest first,
  // and a quit from now on waits for its shutdown.
  void attach(const ApplicationControllers& controllers);
  bool hasController() const { return model_ != nullptr; }

  // An incoming URL: a sign-in callback is queued for the controller, anything else is dropped.
  // Never opens, creates or raises a window.
  void receiveUrl(std::string_view text);
  std::size_t pendingSignInAnswers() const { return signInAnswers_.pendingCount(); }

  // The application was opened again (launcher, second start) while it runs.
  void reopen();

  // Brings the activity window forward, with the settings sheet when `settings` is true; brought
  // forward, it no longer hides when the controller becomes ready.
  void showActivity(bool settings);

  // Every quit request ends here; the loop ends once the controller's shutdown has finished.
  void requestQuit() { quit_.requestQuit(); }

  // The launch flags of the activity window's rules; the launch hold is the window presence's.
  FirstWindowRules::Flags windowFlags() const;
  void setWindowFlags(const FirstWindowRules::Flags& flags);
  bool showingSettings() const { return showingSettings_; }
  void setShowingSettings(bool value);

 Q_SIGNALS:
  void showingSettingsChanged(bool showing);

 private:
  WindowRouter& router_;
  DockPresence dock_;
  QuitCoordinator quit_;
  SignInAnswerQueue signInAnswers_;
  OnboardingModel* model_ = nullptr;
  bool handledInitialWindow_ = false;
  bool hideWhenReady_ = false;
  bool hideWhenTrayShows_ = false;
  bool showingSettings_ = false;
};

}  // namespace tallyvane
