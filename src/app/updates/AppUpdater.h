#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/runtime/ThreadChecker.h"
#include "app/updates/UpdateController.h"
#include "app/updates/UpdateDriverDelegate.h"
#include "foundation/BuildInformation.h"

namespace tallyvane {

// The one object through which the application sees updates. It starts the update checker only
// when the build enables updating (AppUpdateConfiguration), mirrors the checker's can-check state,
// and publishes the version of an update the checker leaves to the application to announce (the
// tray menu's "Update to Tallyvane <version>…"). Without updating it never touches a checker: no
// controller, no check, the published values keep their first values. Main thread only.
class AppUpdater final : public QObject, public UpdateDriverDelegate {
  Q_OBJECT
  Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

 public:
  // Makes the checker (started by the updater at once) that answers to `delegate`.
  using ControllerFactory = std::function<std::unique_ptr<UpdateController>(UpdateDriverDelegate& delegate)>;

  AppUpdater(const BuildInformation& information, const ControllerFactory& makeController,
             QObject* parent = nullptr);
  ~AppUpdater() override;

  const std::optional<std::string>& availableVersion() const { return availableVersion_; }
  bool canCheckForUpdates() const { return canCheckForUpdates_; }
  bool isEnabled() const { return isEnabled_; }
  // Present exactly when updating is enabled.
  UpdateController* controller() const { return controller_.get(); }

  // The action of "Check for Updates…" and of the tray's update row: the checker's own check,
  // nothing without a checker. (Whoever calls it has brought the application forward.)
  void checkForUpdates();

  bool supportsGentleScheduledUpdateReminders() const override;
  bool shouldShowScheduledUpdate(const UpdateItem& item, bool immediateFocus) override;
  void willShowUpdate(const UpdateItem& item, bool checkerShowsIt) override;
  void didReceiveUserAttention(const UpdateItem& item) override;
  void willFinishUpdateSession() override;

 Q_SIGNALS:
  void availableVersionChanged();
  void canCheckForUpdatesChanged();

 private:
  // Where every member is called: the thread that calls first (the main thread).
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  void setAvailableVersion(std::optional<std::string> version);
  void setCanCheckForUpdates(bool canCheck);

  std::optional<std::string> availableVersion_;
  bool canCheckForUpdates_ = false;
  bool isEnabled_ = false;
  std::unique_ptr<UpdateController> controller_;
};

}  // namespace tallyvane
