#pragma once

#include <QObject>
#include <cstdint>
#include <optional>
#include <string>

#include "app/activity/TimerElsewhereBannerModel.h"
#include "app/activity/WorkspaceChoices.h"
#include "app/autotrack/WorkspaceSwitchNotice.h"

namespace tallyvane {

// What the activity window shows of the Auto Track and timer controllers, and what it asks of
// them. `changed` follows every published change of either. Main thread only.
class CompanionSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual bool connected() const = 0;
  virtual bool setupComplete() const = 0;
  virtual bool ready() const = 0;
  virtual bool screenPermission() const = 0;
  virtual std::optional<std::string> error() const = 0;
  virtual std::optional<WorkspaceSwitchNotice> switchNotice() const = 0;
  virtual std::int64_t switchCount() const = 0;
  virtual WorkspaceChoices choices() const = 0;
  virtual std::optional<TimerElsewhereBannerModel> timerElsewhere() const = 0;

  virtual void clearSwitchNotice() = 0;
  // Starts the switch and returns at once.
  virtual void goToWorkspace(const std::string& id) = 0;
  virtual void stopTimer() = 0;
  virtual void requestScreenAccess() = 0;
  virtual void resumeAutoTrackSetup() = 0;

 Q_SIGNALS:
  void changed();
};

}  // namespace tallyvane
