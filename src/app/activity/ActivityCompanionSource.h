#pragma once

#include "app/activity/CompanionSource.h"

namespace tallyvane {

class ActivityController;
class TimerController;

// The activity window's source over the Auto Track controller and its timer controller.
class ActivityCompanionSource final : public CompanionSource {
  Q_OBJECT

 public:
  ActivityCompanionSource(ActivityController& controller, TimerController& timers, QObject* parent = nullptr);

  bool connected() const override;
  bool setupComplete() const override;
  bool ready() const override;
  bool screenPermission() const override;
  std::optional<std::string> error() const override;
  std::optional<WorkspaceSwitchNotice> switchNotice() const override;
  std::int64_t switchCount() const override;
  WorkspaceChoices choices() const override;
  std::optional<TimerElsewhereBannerModel> timerElsewhere() const override;

  void clearSwitchNotice() override;
  void goToWorkspace(const std::string& id) override;
  void stopTimer() override;
  void requestScreenAccess() override;
  void resumeAutoTrackSetup() override;

 private:
  ActivityController& controller_;
  TimerController& timers_;
};

}  // namespace tallyvane
