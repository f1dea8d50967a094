#pragma once

#include <array>

#include "app/system/PreferenceKeys.h"
#include "app/system/Setting.h"

// Every toggle the user sets, declared once: its key, its default and when it is stored. A new
// toggle is a line here, its consumer's read and a line in the settings sheet.
namespace tallyvane::Settings {

// Auto Track: held by the Auto Track controller. Screenshots are stored when its settings are saved.
inline constexpr Setting<bool> keepScreenshots{PreferenceKeys::keepScreenshots, false,
                                               SettingStorage::withAutoTrack};
// The user's leave to read the screen: the desktop lets any program read it, so the application
// keeps the switch itself, off until the user turns it on in the setup or the settings sheet.
// Held by the Auto Track controller, and stored at once, since the screen capture reads it too.
inline constexpr Setting<bool> screenAccess{PreferenceKeys::screenAccessGranted, false};

// The shell: stored by their owners as they change.
inline constexpr Setting<bool> showInMenuBar{PreferenceKeys::showInMenuBar, true};
inline constexpr Setting<bool> showInDock{PreferenceKeys::showInDock, true};
inline constexpr Setting<bool> menuBarShowsSeconds{PreferenceKeys::menuBarShowsSeconds, false};

// The toggles the Auto Track controller holds, in the order it stores them.
inline constexpr std::array autoTrackToggles{&keepScreenshots, &screenAccess};

}  // namespace tallyvane::Settings
