#include "app/autotrack/ActivityController.h"

#include "app/system/LoginItem.h"

namespace tallyvane {

// Screen access, setup, launch at login and settings.

void ActivityController::setLaunchAtLogin(bool enabled) {
  if (enabled && runningOutsideApplications())
    return;
  try {
    if (enabled)
      deps_.loginItem->registerItem();
    else
      deps_.loginItem->unregisterItem();
  } catch (const LoginItemError& failure) {
    setError(failure.userText());
  }
  publish(loginEnabled_, deps_.loginItem->status() == LoginItem::Status::enabled,
          &ActivityController::loginEnabledChanged);
  publish(loginNeedsApproval_, deps_.loginItem->status() == LoginItem::Status::requiresApproval,
          &ActivityController::loginNeedsApprovalChanged);
}

rt::Task<> ActivityController::refreshPermission() {
  // Login item state, screen permission and setup (screen access and setup, to come).
  co_return;
}

}  // namespace tallyvane
