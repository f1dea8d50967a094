#include "app/system/SettingValues.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/system/Preferences.h"

namespace tallyvane {

SettingValues::SettingValues(Preferences& preferences, std::span<const Setting<bool>* const> toggles,
                             QObject* parent)
    : QObject(parent), preferences_(preferences) {
  held_.reserve(toggles.size());
  for (const Setting<bool>* toggle : toggles)
    held_.push_back({toggle, stored(preferences_, *toggle)});
}

bool SettingValues::stored(const Preferences& preferences, const Setting<bool>& toggle) {
  return preferences.boolValue(toggle.key).value_or(toggle.fallback);
}

SettingValues::~SettingValues() = default;

std::size_t SettingValues::indexOf(const Setting<bool>& toggle) const {
  const auto found =
      std::find_if(held_.begin(), held_.end(), [&](const Held& each) { return *each.setting == toggle; });
  if (found == held_.end())
    throw std::out_of_range("no setting " + std::string(toggle.key));
  return static_cast<std::size_t>(found - held_.begin());
}

bool SettingValues::value(const Setting<bool>& toggle) const {
  return held_[indexOf(toggle)].value;
}

void SettingValues::set(const Setting<bool>& toggle, bool on) {
  held_[indexOf(toggle)].value = on;
  if (toggle.storage == SettingStorage::atOnce)
    preferences_.setBool(toggle.key, on);
  Q_EMIT changed();
}

void SettingValues::save() {
  for (const Held& each : held_) {
    if (each.setting->storage != SettingStorage::atOnce)
      preferences_.setBool(each.setting->key, each.value);
  }
}

}  // namespace tallyvane
