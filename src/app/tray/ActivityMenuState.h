#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tallyvane {

// What the tray menu reads of the Auto Track controller and the update wrapper, copied at one moment.
struct ActivityMenuState {
  // While the saved sign-in is still being read, or a sign-in is being set up: whether the menu
  // will offer signing in or the signed-in rows is not known yet, so it offers neither.
  bool connecting = false;
  bool connected = false;
  bool recording = false;
  bool setupComplete = false;
  // The version an update offers; none while no update is known.
  std::optional<std::string> availableVersion;

  bool operator==(const ActivityMenuState&) const = default;
};

// What the tray menu's own rows do. An unset action makes its row do nothing.
struct CompanionMenuActions {
  std::function<void()> update;
  std::function<void()> openActivity;
  std::function<void()> setUpAutoTrack;
  std::function<void()> signIn;
  std::function<void()> openSettings;
  std::function<void()> openWeb;
  std::function<void()> quit;
};

}  // namespace tallyvane
