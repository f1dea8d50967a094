#pragma once

#include <string_view>

namespace tallyvane {

// When a changed setting reaches the preferences.
enum class SettingStorage {
  // On every change, by the setting's owner (the shell's presence and strip toggles).
  atOnce,
  // Together with the rest of Auto Track's settings, when those are saved.
  withAutoTrack,
};

// One user setting as the application declares it (in Settings.h): the preference key it is
// stored under, its value while nothing is stored there, and when a change is written. Owners
// read and change it through `SettingValues`; the settings sheet binds a toggle to it.
template <class T>
struct Setting {
  std::string_view key;
  T fallback;
  SettingStorage storage = SettingStorage::atOnce;

  // One key is one setting.
  bool operator==(const Setting& other) const { return key == other.key; }
};

}  // namespace tallyvane
