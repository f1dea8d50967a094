#pragma once

#include "updates/UpdateItem.h"

namespace tallyvane {

// The questions the update checker asks about showing an update, and what it tells of the update
// session, so the application can announce an update the checker does not show itself.
class UpdateDriverDelegate {
 public:
  virtual ~UpdateDriverDelegate() = default;

  // Whether a scheduled check's update may be left to the application to announce gently.
  virtual bool supportsGentleScheduledUpdateReminders() const = 0;
  // Whether the checker should show this update found by a scheduled check itself; `immediateFocus`
  // says whether the application is active, so the window would come up in front of the user.
  virtual bool shouldShowScheduledUpdate(const UpdateItem& item, bool immediateFocus) = 0;
  // The checker is about to show an update (`checkerShowsIt`) or leaves it to the application.
  virtual void willShowUpdate(const UpdateItem& item, bool checkerShowsIt) = 0;
  // The user looked at the update in the update window.
  virtual void didReceiveUserAttention(const UpdateItem& item) = 0;
  // The update session ends: nothing is pending any more.
  virtual void willFinishUpdateSession() = 0;
};

}  // namespace tallyvane
