#include <utility>

#include "app/autotrack/ActivityController.h"
#include "app/system/PreferenceKeys.h"
#include "app/system/Preferences.h"

namespace tallyvane {

// The front of the activity context refresh (ActivityContextRefresh).

void ActivityController::refreshContextIfNeeded(bool afterWake) {
  if (std::optional<WorkerAccount> account = workerAccount())
    contextRefresh_.start(std::move(*account), afterWake);
}

void ActivityController::nameWorkspace(const std::string& name) {
  publish(workspaceName_, name, &ActivityController::workspaceNameChanged);
  if (namespace_)
    deps_.preferences->setString(PreferenceKeys::keyed(PreferenceKeys::workspaceNamePrefix, *namespace_),
                                 name);
}

ActivityContextRefresh::Owner ActivityController::contextRefreshOwner() {
  return {
      [this](std::int64_t connection) { return connectionVersion_ == connection; },
      [this] { return connected_; },
      [this] { return connecting_; },
      [this] { return shuttingDown_; },
      [this](Projects projects, Store store, std::int64_t connection) {
        return applyProjects(std::move(projects), std::move(store), connection);
      },
      [this](std::string name) { nameWorkspace(name); },
      [this](const std::exception_ptr& error) { return followMembershipLoss(error); },
      [this] { authenticationFailed_ = true; },
      [this](OptionalText sentence) {
        if (sentence)
          showSynchronizationError(std::move(*sentence));
        else
          clearSynchronizationError();
      },
      [this]() -> rt::Task<> {
        co_await refreshWorkspaces();
        if (!account_)
          co_await loadAccount();
        co_await refresh(false);
      },
      // Classification resumes with the projects now stored.
      [this] { classifyPending(); },
  };
}

}  // namespace tallyvane
