#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime/Task.h"
#include "foundation/Date.h"
#include "service/TallyvaneSession.h"
#include "service/TallyvaneWorkspaceChoice.h"
#include "timers/RunningTimer.h"

namespace tallyvane {

// What the Auto Track controller needs of the timer controller it owns: the workspace list it
// mirrors, the session it hands over, and the running timer and availability it watches.
class TimerControl {
 public:
  virtual ~TimerControl() = default;

  // The published workspace list; always the same list as the Auto Track controller's.
  virtual void setWorkspaces(const std::vector<TallyvaneWorkspaceChoice>& workspaces) = 0;
  virtual void connectSession(const TallyvaneSession& session, const std::string& workspaceID) = 0;
  virtual void disconnectSession() = 0;

  virtual std::optional<RunningTimer> timer() const = 0;
  // The controller's clock and the running timer's start on it (none without a timer).
  virtual Date clock() const = 0;
  virtual std::optional<Date> timerStart() const = 0;

  // One read of the service, folded into the read under way if there is one (see
  // TimerController::refresh).
  virtual rt::Task<> refresh(bool everything, bool afterChange) = 0;

  // `timerChanged` runs after every assignment of the running timer, `availabilityChanged` after
  // every assignment of the availability, told whether it is "the timer runs in another
  // workspace". Both run on the main thread.
  virtual void observe(std::function<void()> timerChanged,
                       std::function<void(bool otherWorkspace)> availabilityChanged) = 0;
};

}  // namespace tallyvane
