#pragma once

#include <QObject>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "activity/Classification.h"
#include "activity/Observation.h"
#include "activity/WorkProject.h"
#include "app/autotrack/TimerControl.h"
#include "app/autotrack/WorkspaceSwitchNotice.h"
#include "app/runtime/Executor.h"
#include "app/runtime/Pools.h"
#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"
#include "evidence/CaptureScheduler.h"
#include "foundation/Date.h"
#include "net/QelTransport.h"
#include "service/ActivityContextSyncSchedule.h"
#include "service/MacSignInRequest.h"
#include "service/TallyvaneAccount.h"
#include "service/TallyvaneClient.h"
#include "service/TallyvaneConnection.h"
#include "service/TallyvaneCredentialStore.h"
#include "service/TallyvaneSession.h"
#include "service/TallyvaneWorkspaceChoice.h"
#include "store/ActivityCollectionStore.h"
#include "store/ActivityStore.h"

namespace tallyvane {

class Announcer;
class LoginItem;
class NetworkMonitor;
class Preferences;
class SystemEvents;
class UrlOpener;

// Everything the controller works with, handed in by main.cpp (or a test with fakes).
struct ActivityControllerDependencies {
  Preferences* preferences = nullptr;
  TallyvaneCredentialStore* credentials = nullptr;
  LoginItem* loginItem = nullptr;
  UrlOpener* urlOpener = nullptr;
  Announcer* announcer = nullptr;
  SystemEvents* systemEvents = nullptr;
  NetworkMonitor* network = nullptr;
  // The screen evidence's access preflight: does the desktop let us read the screen now.
  std::function<bool()> screenAccessPreflight;
  rt::Executor* executor = nullptr;
  rt::Pools pools;
  // The folder that holds every account's data (see defaultDataRoot).
  std::filesystem::path dataRoot;
  // The application's arguments without the program path, and the build's server setting.
  std::vector<std::string> arguments;
  std::optional<std::string> configuredServer;
  // The transport every service call goes through.
  std::function<std::shared_ptr<const QelTransport>()> makeTransport;
  // The timer controller, made with a copy of the service client.
  std::function<std::unique_ptr<TimerControl>(const TallyvaneClient&)> makeTimers;
  // Opens the store of one account folder (the collection store's default when empty).
  ActivityCollectionStore::StoreFactory makeStore;

  // Collection loop.
  // End of collection loop.

  // Screen access, setup and settings.
  // End of screen access, setup and settings.

  // Summaries, sync and icons.
  // End of summaries, sync and icons.
};

// The Auto Track controller: owns the timer controller, restores and keeps the sign-in, connects
// a session to one workspace and its per-account store, completes the browser sign-in and
// switches workspaces. Main thread only; every published field notifies on every assignment.
class ActivityController final : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
  Q_PROPERTY(std::string status READ status NOTIFY statusChanged)
  Q_PROPERTY(OptionalText error READ error NOTIFY errorChanged)
  Q_PROPERTY(Observations observations READ observations NOTIFY observationsChanged)
  Q_PROPERTY(Episodes episodes READ episodes NOTIFY episodesChanged)
  Q_PROPERTY(Projects projects READ projects NOTIFY projectsChanged)
  Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
  Q_PROPERTY(bool connecting READ connecting NOTIFY connectingChanged)
  Q_PROPERTY(bool signingIn READ signingIn NOTIFY signingInChanged)
  Q_PROPERTY(bool autoTrackPostponed READ autoTrackPostponed NOTIFY autoTrackPostponedChanged)
  Q_PROPERTY(std::string workspaceName READ workspaceName NOTIFY workspaceNameChanged)
  Q_PROPERTY(Workspaces workspaces READ workspaces NOTIFY workspacesChanged)
  Q_PROPERTY(OptionalText workspaceID READ workspaceID NOTIFY workspaceIDChanged)
  Q_PROPERTY(bool switchingWorkspace READ switchingWorkspace NOTIFY switchingWorkspaceChanged)
  Q_PROPERTY(OptionalText workspaceError READ workspaceError NOTIFY workspaceErrorChanged)
  Q_PROPERTY(OptionalNotice switchNotice READ switchNotice NOTIFY switchNoticeChanged)
  Q_PROPERTY(std::int64_t switchCount READ switchCount NOTIFY switchCountChanged)
  Q_PROPERTY(OptionalAccount account READ account NOTIFY accountChanged)
  Q_PROPERTY(bool accountUnavailable READ accountUnavailable NOTIFY accountUnavailableChanged)
  Q_PROPERTY(bool setupComplete READ setupComplete NOTIFY setupCompleteChanged)
  Q_PROPERTY(bool permissionRequested READ permissionRequested NOTIFY permissionRequestedChanged)
  Q_PROPERTY(bool checkingPermission READ checkingPermission NOTIFY checkingPermissionChanged)
  Q_PROPERTY(bool keepScreenshots READ keepScreenshots WRITE setKeepScreenshots NOTIFY keepScreenshotsChanged)
  Q_PROPERTY(bool loginEnabled READ loginEnabled NOTIFY loginEnabledChanged)
  Q_PROPERTY(bool loginNeedsApproval READ loginNeedsApproval NOTIFY loginNeedsApprovalChanged)
  Q_PROPERTY(bool screenPermission READ screenPermission NOTIFY screenPermissionChanged)
  Q_PROPERTY(bool captureDeclined READ captureDeclined NOTIFY captureDeclinedChanged)
  Q_PROPERTY(std::string classificationStatus READ classificationStatus NOTIFY classificationStatusChanged)
  Q_PROPERTY(
      std::string idleExemptApplications READ idleExemptApplications NOTIFY idleExemptApplicationsChanged)
  Q_PROPERTY(std::string exclusions READ exclusions WRITE setExclusions NOTIFY exclusionsChanged)
  Q_PROPERTY(bool captureAccessValidated READ captureAccessValidated NOTIFY captureAccessValidatedChanged)

 public:
  using OptionalText = std::optional<std::string>;
  using Observations = std::vector<Observation>;
  using Episodes = std::vector<ActivityEpisode>;
  using Projects = std::vector<WorkProject>;
  using Workspaces = std::vector<TallyvaneWorkspaceChoice>;
  using OptionalNotice = std::optional<WorkspaceSwitchNotice>;
  using OptionalAccount = std::optional<TallyvaneAccount>;

  struct CachedClassification {
    Classification result;
    Uuid source;
    Date expires;
  };

  static constexpr const char* defaultExclusions =
      "com.1password.1password\ncom.apple.Passwords\ncom.bitwarden.desktop\ncom.apple.keychainaccess";
  static constexpr const char* restoreFailed =
      "Couldn\u2019t restore your sign-in. Sign in to Tallyvane again.";
  static constexpr const char* noTrackingWorkspace =
      "Join or create a workspace where you track time in Tallyvane, then try again.";
  static constexpr const char* connectFailedText = "Couldn\u2019t connect to Tallyvane. Try again.";
  static constexpr const char* keyringDeleteFailed =
      "Signed out. Couldn\u2019t remove the saved sign-in from this computer.";
  static constexpr const char* signInEnded =
      "That sign-in has ended. Choose Sign In with Browser to try again.";
  static constexpr const char* switchFailed = "Couldn\u2019t switch workspaces. Try again.";
  static constexpr const char* switchedHere =
      "Timers and Auto Track on this computer now use this workspace.";

  // "Tallyvane Activity" in $XDG_DATA_HOME (else ~/.local/share).
  static std::filesystem::path defaultDataRoot();
  // The service origin of this run: "--server" among `arguments` (program path left out), else
  // the build setting, else production. Throws TallyvaneAPIError::invalidOrigin(), which the
  // caller shows; no controller is built without an origin.
  static std::string serviceOrigin(const std::vector<std::string>& arguments,
                                   const std::optional<std::string>& configuredServer);

  // Starts up in a fixed order without waiting for anything; throws only for an invalid origin.
  explicit ActivityController(ActivityControllerDependencies dependencies, QObject* parent = nullptr);
  ~ActivityController() override;

  // Published state.
  bool recording() const { return recording_; }
  const std::string& status() const { return status_; }
  const OptionalText& error() const { return error_; }
  const Observations& observations() const { return observations_; }
  const Episodes& episodes() const { return episodes_; }
  const Projects& projects() const { return projects_; }
  bool connected() const { return connected_; }
  bool connecting() const { return connecting_; }
  bool signingIn() const { return signingIn_; }
  bool autoTrackPostponed() const { return autoTrackPostponed_; }
  const std::string& workspaceName() const { return workspaceName_; }
  const Workspaces& workspaces() const { return workspaces_; }
  const OptionalText& workspaceID() const { return workspaceID_; }
  bool switchingWorkspace() const { return switchingWorkspace_; }
  const OptionalText& workspaceError() const { return workspaceError_; }
  const OptionalNotice& switchNotice() const { return switchNotice_; }
  std::int64_t switchCount() const { return switchCount_; }
  const OptionalAccount& account() const { return account_; }
  bool accountUnavailable() const { return accountUnavailable_; }
  bool setupComplete() const { return setupComplete_; }
  bool permissionRequested() const { return permissionRequested_; }
  bool checkingPermission() const { return checkingPermission_; }
  bool keepScreenshots() const { return keepScreenshots_; }
  bool loginEnabled() const { return loginEnabled_; }
  bool loginNeedsApproval() const { return loginNeedsApproval_; }
  bool screenPermission() const { return screenPermission_; }
  bool captureDeclined() const { return captureDeclined_; }
  const std::string& classificationStatus() const { return classificationStatus_; }
  const std::string& idleExemptApplications() const { return idleExemptApplications_; }
  const std::string& exclusions() const { return exclusions_; }
  bool captureAccessValidated() const { return captureAccessValidated_; }
  // Writing sets only the published value; saving settings stores it.
  void setKeepScreenshots(bool keep);
  void setExclusions(const std::string& exclusions);

  // Unpublished state that others read.
  std::int64_t dataRevision() const { return dataRevision_; }
  const TallyvaneClient& client() const { return client_; }
  TimerControl& timers() const { return *timers_; }
  const std::filesystem::path& root() const { return root_; }
  const std::optional<TallyvaneSession>& session() const { return session_; }
  const std::optional<std::string>& accountNamespace() const { return namespace_; }
  std::int64_t connectionVersion() const { return connectionVersion_; }
  const std::shared_ptr<ActivityStore>& store() const { return store_; }
  bool signInPending() const { return signInRequest_.has_value(); }
  const std::optional<MacSignInRequest>& signInRequest() const { return signInRequest_; }
  bool recoveredDeferredWork() const { return recoveredDeferredWork_; }
  const ActivityContextSyncSchedule& contextSchedule() const { return contextSchedule_; }
  bool runningOutsideApplications() const;

  // Connected, set up, allowed to read the screen, and that access checked in this run.
  bool isReady() const {
    return connected_ && setupComplete_ && screenPermission_ && captureAccessValidated_;
  }

  // Connection and account context.
  rt::Task<> connectSession(TallyvaneSession session, std::optional<std::string> workspace,
                            std::vector<std::optional<std::string>> preferring);
  rt::Task<TallyvaneConnection> openContext(TallyvaneSession session, std::optional<std::string> workspace,
                                            std::vector<std::optional<std::string>> preferring);
  rt::Task<std::vector<TallyvaneWorkspaceChoice>> trackingWorkspaces(TallyvaneSession session);
  rt::Task<> refreshWorkspaces();
  // Reads the session's tracking workspaces and publishes them when they changed. None when the
  // read failed (quietly) or the session changed meanwhile; a cancellation propagates.
  rt::Task<std::optional<std::vector<TallyvaneWorkspaceChoice>>> republishWorkspaces(
      const TallyvaneSession& captured);
  rt::Task<> loadAccount();
  void disconnectSession();
  rt::Task<> applyProjects(std::vector<WorkProject> projects, std::shared_ptr<ActivityStore> store,
                           std::int64_t connection);

  // Browser sign-in.
  void beginSignIn();
  void reopenSignIn();
  void cancelSignIn();
  rt::Task<> completeSignIn(std::string url);

  // Workspace membership and switching.
  rt::Task<> confirmMembership();
  rt::Task<bool> switchWorkspace(std::string id);
  rt::Task<> goToWorkspace(std::string id);
  // For a membership loss, starts a membership check and answers true.
  bool followMembershipLoss(const std::exception_ptr& error);

  // Launch at login (also turned on by the first sign-in).
  void setLaunchAtLogin(bool enabled);

  // Collection loop (ActivityControllerCollection.cpp).
  void start();
  void stopCollection();
  // End of collection loop.

  // Pauses and shutdown (ActivityControllerLifecycle.cpp).
  void observeLifecycle();
  // Stops everything in its order when the application quits; never fails.
  rt::Task<> shutdown();
  // End of pauses and shutdown.

  // Screen access, setup and settings (ActivityControllerPermission.cpp).
  rt::Task<> refreshPermission();
  // End of screen access, setup and settings.

  // Worker loop and refresh (ActivityControllerRefresh.cpp).
  rt::Task<> refresh(bool onlyIfMaintenanceDue);
  void retryClassifications();
  // End of worker loop and refresh.

  // Classification and context refresh (ActivityControllerClassification.cpp,
  // ActivityControllerContext.cpp).
  void classifyPending();
  void refreshContextIfNeeded(bool afterWake);
  // End of classification and context refresh.

  // Summaries, sync, calendar edits and models (ActivityControllerSummaries.cpp,
  // ActivityControllerSync.cpp, ActivityControllerEdits.cpp).
  // End of summaries, sync, calendar edits and models.

  // The tasks this controller started (tests wait on their ends).
  rt::TaskScope& tasks() { return tasks_; }

 Q_SIGNALS:
  void recordingChanged();
  void statusChanged();
  void errorChanged();
  void observationsChanged();
  void episodesChanged();
  void projectsChanged();
  void connectedChanged();
  void connectingChanged();
  void signingInChanged();
  void autoTrackPostponedChanged();
  void workspaceNameChanged();
  void workspacesChanged();
  void workspaceIDChanged();
  void switchingWorkspaceChanged();
  void workspaceErrorChanged();
  void switchNoticeChanged();
  void switchCountChanged();
  void accountChanged();
  void accountUnavailableChanged();
  void setupCompleteChanged();
  void permissionRequestedChanged();
  void checkingPermissionChanged();
  void keepScreenshotsChanged();
  void loginEnabledChanged();
  void loginNeedsApprovalChanged();
  void screenPermissionChanged();
  void captureDeclinedChanged();
  void classificationStatusChanged();
  void idleExemptApplicationsChanged();
  void exclusionsChanged();
  void captureAccessValidatedChanged();

 private:
  class NoTrackingWorkspace : public std::exception {};

  // Assigns and notifies (every assignment notifies).
  template <class T, class V>
  void publish(T& field, V&& value, void (ActivityController::*changed)()) {
    field = std::forward<V>(value);
    Q_EMIT(this->*changed)();
  }
  // Assigns and notifies only when the value differs.
  template <class T, class V>
  void assign(T& field, V&& value, void (ActivityController::*changed)()) {
    if (field == value)
      return;
    publish(field, std::forward<V>(value), changed);
  }

  static TallyvaneClient makeClient(const ActivityControllerDependencies& dependencies);
  std::string originKey(const char* prefix) const { return prefix + client_.baseURL(); }
  void setWorkspaces(Workspaces workspaces);
  void setError(OptionalText error) { publish(error_, std::move(error), &ActivityController::errorChanged); }
  void restoreSignIn();
  rt::Task<> connectSteps(TallyvaneSession session, std::optional<std::string> workspace,
                          std::vector<std::optional<std::string>> preferring, std::int64_t epoch);
  // Shows the text of a failed connect unless the epoch moved on or shutdown began.
  void connectFailed(const std::exception_ptr& error, std::int64_t epoch);
  void selectCollection(const TallyvaneSession& session, const std::string& workspaceID);
  void watchTimer();
  void timerChanged();
  void availabilityChanged(bool otherWorkspace);
  void signOutInBackground(TallyvaneSession session);
  // Puts the keyring item back as it was before a save whose connection then failed.
  void restoreKeyring(const std::optional<TallyvaneSession>& previous);
  rt::Task<> awaitEnd(rt::TaskHandle handle);
  rt::Task<> storeCall(std::function<void(ActivityStore&)> call, std::shared_ptr<ActivityStore> store);

  // Collection loop: private.
  // End of collection loop: private.

  // Pauses and shutdown: private.
  // End of pauses and shutdown: private.

  // Screen access, setup and settings: private.
  // End of screen access, setup and settings: private.

  // Worker loop and refresh: private.
  rt::Task<> workerLoop();
  // End of worker loop and refresh: private.

  // Classification and context refresh: private.
  // End of classification and context refresh: private.

  // Summaries, sync, calendar edits and models: private.
  void summarizePending();
  void syncPending();
  // End of summaries, sync, calendar edits and models: private.

  ActivityControllerDependencies deps_;

  // Published.
  bool recording_ = false;
  std::string status_ = "Finish setup";
  OptionalText error_;
  Observations observations_;
  Episodes episodes_;
  Projects projects_;
  std::int64_t dataRevision_ = 0;
  bool connected_ = false;
  bool connecting_ = false;
  bool signingIn_ = false;
  std::optional<MacSignInRequest> signInRequest_;
  bool autoTrackPostponed_ = false;
  std::string workspaceName_;
  Workspaces workspaces_;
  OptionalText workspaceID_;
  bool switchingWorkspace_ = false;
  OptionalText workspaceError_;
  OptionalNotice switchNotice_;
  std::int64_t switchCount_ = 0;
  OptionalAccount account_;
  bool accountUnavailable_ = false;
  bool setupComplete_ = false;
  bool permissionRequested_ = false;
  bool checkingPermission_ = false;
  std::optional<Date> permissionRetryAfter_;
  bool keepScreenshots_ = false;
  bool loginEnabled_ = false;
  bool loginNeedsApproval_ = false;
  bool screenPermission_ = false;
  bool captureDeclined_ = false;
  std::string classificationStatus_ = "Waiting for Tallyvane";
  std::string idleExemptApplications_;
  std::string exclusions_ = defaultExclusions;
  std::filesystem::path root_;
  TallyvaneClient client_;
  std::unique_ptr<TimerControl> timers_;
  std::optional<TallyvaneSession> session_;
  std::optional<std::string> namespace_;
  bool captureAccessValidated_ = false;
  std::int64_t connectionVersion_ = 0;
  std::unique_ptr<ActivityCollectionStore> collections_;
  std::shared_ptr<ActivityStore> store_;
  // One serial executor per store: its calls run one at a time in the order they were made.
  std::map<const ActivityStore*, std::shared_ptr<rt::BlockingPool>> storeExecutors_;
  rt::TaskHandle loop_;
  rt::TaskHandle classifier_;
  rt::TaskHandle summaryWorker_;
  rt::TaskHandle syncWorker_;
  rt::TaskHandle iconUpload_;
  std::set<std::string> offeredIcons_;
  Date syncRetryAfter_ = Date::distantPast();
  std::int64_t syncFailures_ = 0;
  rt::TaskHandle contextRefresh_;
  ActivityContextSyncSchedule contextSchedule_;
  std::int64_t availabilityFailures_ = 0;
  bool recoveredDeferredWork_ = false;
  OptionalText synchronizationError_;
  OptionalText captureError_;
  rt::TaskHandle workerWakeup_;
  // The last workspace id and availability the timer watches delivered.
  std::optional<std::string> lastTimerWorkspace_;
  std::optional<bool> lastOtherWorkspace_;
  std::set<std::string> suspensionReasons_;
  std::int64_t generation_ = 0;
  std::optional<Observation> pending_;
  std::optional<Date> blockedUntil_;
  bool authenticationFailed_ = false;
  Date lastPrune_ = Date::distantPast();
  bool shuttingDown_ = false;
  CaptureScheduler captureScheduler_;
  Projects savedProjects_;
  std::map<std::string, CachedClassification> classificationCache_;

  // Last: destroyed first, so no task outlives the state it reads.
  rt::TaskScope tasks_;
};

}  // namespace tallyvane
