#pragma once

#include <optional>

namespace tallyvane {

// Which window the application shows when it starts, and when the activity window leaves or hides
// itself afterwards. The rules only decide; the caller hides, opens and activates. Pure.
class FirstWindowRules {
 public:
  // What the Auto Track controller reports when the rules run.
  struct Situation {
    bool connected = false;
    bool setupComplete = false;
    bool autoTrackPostponed = false;
    bool ready = false;
  };

  // The shell's launch flags, kept across the rules.
  struct Flags {
    bool handledInitialWindow = false;
    // The activity window hides itself the moment the controller becomes ready.
    bool hideWhenReady = false;
    // The window stays off the taskbar while it waits to become ready.
    bool holdsForLaunch = false;
    // Ready before any tray showed: the window still hides if one shows within the tray wait.
    bool hideWhenTrayShows = false;
  };

  // What the caller does, in this order: update the window presence, hide the activity window,
  // open the onboarding window, activate the application.
  struct Steps {
    bool updatePresence = false;
    bool hide = false;
    bool openOnboarding = false;
    bool activate = false;

    bool operator==(const Steps&) const = default;
  };

  // Before the activity window is first shown. Runs its rules once per process; later calls
  // change nothing. When `hide` comes back false the window is shown (it waits to become ready).
  static Steps firstShow(const Situation& situation, Flags& flags);
  // The user brought the activity window forward: becoming ready no longer hides it.
  static Steps broughtForward(Flags& flags);
  // The controller's readiness changed to `ready`. Without a tray showing the application
  // (`trayShown` false) the window is its only face: readiness ends the hold but hides nothing, and
  // the caller waits for a tray (a panel may answer a moment later) while `hideWhenTrayShows` holds.
  static Steps readyChanged(bool ready, bool trayShown, Flags& flags);
  // A tray began to show the application: during that wait, the window hides.
  static Steps trayShowed(Flags& flags);
  // The wait for a tray after readiness is over: the window stays.
  static void trayWaitEnded(Flags& flags);
  // The controller's connection changed to `connected`.
  static Steps connectionChanged(bool connected);
};

// Reports a value only when it differs from the one seen before; the first value is only noted.
template <class T>
class ValueChange {
 public:
  explicit ValueChange(T initial) : last_(initial) {}
  std::optional<T> next(T value) {
    if (value == last_)
      return std::nullopt;
    last_ = value;
    return value;
  }

 private:
  T last_;
};

}  // namespace tallyvane
