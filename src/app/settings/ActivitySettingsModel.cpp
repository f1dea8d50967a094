#include "app/settings/ActivitySettingsModel.h"

#include "app/autotrack/ActivityController.h"

namespace tallyvane {

ActivitySettingsModel::ActivitySettingsModel(ActivityController& controller, QObject* parent)
    : SettingsModel(parent), controller_(controller) {
  // Every notification of the controller may change what the sheet shows.
  controller_.forwardChanges(*this);
}

ActivitySettingsModel::~ActivitySettingsModel() = default;

bool ActivitySettingsModel::connected() const {
  return controller_.connected();
}
std::optional<TallyvaneAccount> ActivitySettingsModel::account() const {
  return controller_.account();
}
bool ActivitySettingsModel::accountUnavailable() const {
  return controller_.accountUnavailable();
}
bool ActivitySettingsModel::loginEnabled() const {
  return controller_.loginEnabled();
}
bool ActivitySettingsModel::loginNeedsApproval() const {
  return controller_.loginNeedsApproval();
}
bool ActivitySettingsModel::runningOutsideApplications() const {
  return controller_.runningOutsideApplications();
}
bool ActivitySettingsModel::toggle(const Setting<bool>& setting) const {
  return controller_.settings().value(setting);
}
void ActivitySettingsModel::setToggle(const Setting<bool>& setting, bool on) {
  controller_.settings().set(setting, on);
}
std::string ActivitySettingsModel::exclusions() const {
  return controller_.exclusions();
}
void ActivitySettingsModel::setExclusions(const std::string& exclusions) {
  controller_.setExclusions(exclusions);
}

rt::Task<> ActivitySettingsModel::loadAccount() {
  return controller_.loadAccount();
}
void ActivitySettingsModel::setLaunchAtLogin(bool enabled) {
  controller_.setLaunchAtLogin(enabled);
}
void ActivitySettingsModel::saveSettings() {
  controller_.saveSettings();
}
void ActivitySettingsModel::disconnectSession() {
  controller_.disconnectSession();
}

}  // namespace tallyvane
