#pragma once

#include "app/settings/SettingsModel.h"

namespace tallyvane {

class ActivityController;

// The Auto Track controller as the settings sheet sees it: every value is read from the
// controller, every operation handed to it, and `changed()` follows each of its notifications.
// Main thread only; the controller outlives this model.
class ActivitySettingsModel final : public SettingsModel {
  Q_OBJECT

 public:
  explicit ActivitySettingsModel(ActivityController& controller, QObject* parent = nullptr);
  ~ActivitySettingsModel() override;

  bool connected() const override;
  std::optional<TallyvaneAccount> account() const override;
  bool accountUnavailable() const override;
  bool loginEnabled() const override;
  bool loginNeedsApproval() const override;
  bool runningOutsideApplications() const override;
  bool toggle(const Setting<bool>& setting) const override;
  void setToggle(const Setting<bool>& setting, bool on) override;
  std::string exclusions() const override;
  void setExclusions(const std::string& exclusions) override;

  rt::Task<> loadAccount() override;
  void setLaunchAtLogin(bool enabled) override;
  void saveSettings() override;
  void disconnectSession() override;

 private:
  ActivityController& controller_;
};

}  // namespace tallyvane
