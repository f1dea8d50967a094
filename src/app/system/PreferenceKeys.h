#pragma once

#include <string>
#include <string_view>

// Every key the application keeps in the user's preferences (`Preferences`). The stored settings
// name them, so a key's text never changes once released: a preference that changes its meaning
// gets a new key here instead.
namespace tallyvane::PreferenceKeys {

// The tray strip: the layout (a data value of UTF-8 JSON) and whether it shows seconds.
inline constexpr std::string_view menuBarLayout = "menuBarLayout";
inline constexpr std::string_view menuBarShowsSeconds = "menuBarShowsSeconds";

// Where the application shows itself: the taskbar and the tray item.
inline constexpr std::string_view showInDock = "showInDock";
inline constexpr std::string_view showInMenuBar = "showInMenuBar";

// Auto Track's settings.
inline constexpr std::string_view autoTrackPostponed = "autoTrackPostponed";
inline constexpr std::string_view keepScreenshots = "keepScreenshots";
inline constexpr std::string_view excludedApplications = "excludedApplications";
inline constexpr std::string_view idleExemptApplications = "idleExemptApplications";
// Whether the user lets Auto Track read the screen of this computer (for every account on it).
inline constexpr std::string_view screenAccessGranted = "screenAccessGranted";

// Keys of one service origin, the origin written after the prefix
// ("workspaceID.https://tallyvane.example").
inline constexpr std::string_view connectionDisabledPrefix = "connectionDisabled.";
inline constexpr std::string_view workspaceIDPrefix = "workspaceID.";
// Keys of one account, its namespace written after the prefix.
inline constexpr std::string_view setupCompletePrefix = "setupComplete.";
inline constexpr std::string_view workspaceNamePrefix = "workspace.";
inline constexpr std::string_view projectsPrefix = "projects.";

// The key of `prefix` for one origin or account.
inline std::string keyed(std::string_view prefix, std::string_view suffix) {
  std::string key(prefix);
  key += suffix;
  return key;
}

}  // namespace tallyvane::PreferenceKeys
