#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "activity/ActivitySession.h"
#include "activity/Observation.h"
#include "activity/WorkProject.h"
#include "app/autotrack/ActivityContextRefresh.h"
#include "app/autotrack/ApplicationIconLocator.h"
#include "app/autotrack/ApplicationIconUploader.h"
#include "app/autotrack/ClassificationWorker.h"
#include "app/autotrack/EpisodeSummaryWorker.h"
#include "app/autotrack/EpisodeSyncWorker.h"
#include "app/autotrack/IdentifierList.h"
#include "app/autotrack/TimerControl.h"
#include "app/autotrack/WorkerAccount.h"
#include "app/autotrack/WorkspaceSwitchNotice.h"
#include "app/capture/CaptureDesktop.h"
#include "app/runtime/Executor.h"
#include "app/runtime/Pools.h"
#include "app/runtime/StoreHandle.h"
#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"
#include "app/runtime/TaskSlot.h"
#include "app/runtime/ThreadChecker.h"
#include "app/system/SettingValues.h"
#include "app/system/Settings.h"
#include "app/system/SleepDeferral.h"
#include "evidence/CaptureScheduler.h"
#include "foundation/Date.h"
#include "net/QelTransport.h"
#include "service/MacSignInRequest.h"
#include "service/TallyvaneAccount.h"
#include "service/TallyvaneClient.h"
#include "service/TallyvaneConnection.h"
#include "service/TallyvaneCredentialStore.h"
#include "service/TallyvaneSession.h"
#include "service/TallyvaneWorkspaceBinding.h"
#include "service/TallyvaneWorkspaceChoice.h"
#include "store/ActivityCollectionStore.h"
#include "store/ActivityStore.h"
#include "timers/TimerEntry.h"
#include "timers/TimerEntryInterval.h"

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
  rt::Executor* executor = nullptr;
  rt::Pools pools;
  // The folder that holds every account's data (see defaultDataRoot).
  std::filesystem::path dataRoot;
  // The application's arguments without the program path, and the build's server setting.
  std::vector<std::string> arguments;
  std::optional<std::string> configuredServer;
  // The transport every service call goes through.
  std::function<std::shared_ptr<const QelTransport>()> makeTransport;
  // What the controller drives of the timer controller, which the composition owns.
  std::unique_ptr<TimerControl> timers;
  // Opens the store of one account folder (the collection store's default when empty).
  ActivityCollectionStore::StoreFactory makeStore;

  // Collection loop.
  // What the collection, the access preflight and the access check read from the desktop; it
  // outlives the controller. None (no display): the screen counts as unreadable, the session as
  // away and the access check as refused, so nothing is collected.
  CaptureDesktop* desktop = nullptr;
  // This application's own identity: its windows are always private (empty: none).
  std::string ownIdentity;
  // End of collection loop.

  // Screen access, setup and settings.
  // Starts a process that opens the application again with `arguments` once this process has
  // ended; false when it could not be started.
  std::function<bool(const std::vector<std::string>& arguments)> startRelaunch;
  // Asks the application to quit by its usual way out, shutdown included.
  std::function<void()> quit;
  // End of screen access, setup and settings.

  // Summaries, sync and icons.
  // Where the icons the service asks for are looked up (the desktop's XDG folders when empty).
  std::optional<ApplicationIconLocator> iconLocator;
  // End of summaries, sync and icons.
};

// The Auto Track controller: restores and keeps the sign-in, connects a session to one workspace
// and its per-account store, completes the browser sign-in, switches workspaces and drives the
// timer controller (owned by the composition) through TimerControl. Main thread only; every
// published field notifies on every assignment.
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
  Q_PROPERTY(bool restoring READ restoring NOTIFY restoringChanged)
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
  // The store's own lists, shared: publishing them copies nothing, and a view keeps what it shows
  // for as long as it likes without seeing later changes.
  using Observations = ObservationList;
  using Episodes = EpisodeList;
  using Projects = std::vector<WorkProject>;
  using Workspaces = std::vector<TallyvaneWorkspaceChoice>;
  using OptionalNotice = std::optional<WorkspaceSwitchNotice>;
  using OptionalAccount = std::optional<TallyvaneAccount>;
  // The open account's store with its serial executor.
  using Store = rt::StoreHandle<ActivityStore>;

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

  // Makes `receiver` emit its own `changed()` signal after every notification of this controller
  // (the window models, which show a little of everything) but those of the stored observations,
  // episodes and classification status, which no such window shows.
  void forwardChanges(QObject& receiver) const;

  // Published state.
  bool recording() const { return recording_; }
  const std::string& status() const { return status_; }
  const OptionalText& error() const { return error_; }
  const Observations& observations() const { return observations_; }
  const Episodes& episodes() const { return episodes_; }
  const Projects& projects() const { return projects_; }
  bool connected() const { return connected_; }
  bool connecting() const { return connecting_; }
  // True from the start until the saved sign-in has been read and, when there is one, connected
  // and its Auto Track state settled by the first screen-access check: what the tray offers is
  // not known before.
  bool restoring() const { return restoring_; }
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
  bool loginEnabled() const { return loginEnabled_; }
  bool loginNeedsApproval() const { return loginNeedsApproval_; }
  bool screenPermission() const { return screenPermission_; }
  bool captureDeclined() const { return captureDeclined_; }
  const std::string& classificationStatus() const { return classifier_.status(); }
  const std::string& idleExemptApplications() const { return idleExemptApplications_; }
  const std::string& exclusions() const { return exclusions_; }
  bool captureAccessValidated() const { return captureAccessValidated_; }
  // Auto Track's toggles (Settings::autoTrackToggles), notifying like the published state.
  // Writing a toggle stored with Auto Track sets only the held value, and saving settings stores
  // it; the screen access is stored and followed as it is written.
  SettingValues& settings() { return settings_; }
  const SettingValues& settings() const { return settings_; }
  // Writing sets only the published value; saving settings stores it.
  void setExclusions(const std::string& exclusions);

  // Unpublished state that others read.
  std::int64_t dataRevision() const { return dataRevision_; }
  const TallyvaneClient& client() const { return client_; }
  TimerControl& timers() const { return *timers_; }
  const std::filesystem::path& root() const { return root_; }
  const std::optional<TallyvaneSession>& session() const { return session_; }
  const std::optional<std::string>& accountNamespace() const { return namespace_; }
  const std::shared_ptr<ActivityStore>& store() const { return store_.store(); }
  bool signInPending() const { return signInRequest_.has_value(); }
  const std::optional<MacSignInRequest>& signInRequest() const { return signInRequest_; }
  bool runningOutsideApplications() const;

  // Connected, set up, allowed to read the screen, and that access checked in this run.
  bool isReady() const {
    return connected_ && setupComplete_ && screenPermission_ && captureAccessValidated_;
  }

  // Connection and account context.
  rt::Task<> connectSession(TallyvaneSession session, std::optional<std::string> workspace,
                            std::vector<std::optional<std::string>> preferring);
  rt::Task<std::vector<TallyvaneWorkspaceChoice>> trackingWorkspaces(TallyvaneSession session);
  rt::Task<> refreshWorkspaces();
  rt::Task<> loadAccount();
  void disconnectSession();
  rt::Task<> applyProjects(std::vector<WorkProject> projects, Store store, std::int64_t connection);

  // Browser sign-in.
  static constexpr const char* browserUnavailable =
      "Your web browser couldn\u2019t be opened. Choose a default web browser, then try again.";
  void beginSignIn();
  void reopenSignIn();
  void cancelSignIn();
  rt::Task<> completeSignIn(std::string url);

  // Workspace membership and switching.
  rt::Task<> confirmMembership();
  rt::Task<bool> switchWorkspace(std::string id);
  rt::Task<> goToWorkspace(std::string id);
  // The shown switch notice was dismissed or has been shown long enough.
  void clearSwitchNotice();
  // For a membership loss, starts a membership check and answers true.
  bool followMembershipLoss(const std::exception_ptr& error);

  // Launch at login (also turned on by the first sign-in).
  void setLaunchAtLogin(bool enabled);

  // Collection loop (ActivityControllerCollection.cpp).
  static constexpr const char* collectingStatus = "Collecting activity";
  static constexpr const char* idleStatus = "Idle";
  static constexpr const char* privateStatus = "Private activity";
  static constexpr const char* accessNeededStatus = "Screen access needed";
  static constexpr const char* unavailableStatus = "Activity temporarily unavailable";
  static constexpr const char* waitingStatus = "Waiting for setup";
  static constexpr const char* privateApplication = "Private activity";
  static constexpr const char* idleApplication = "Idle";
  static constexpr const char* unavailableApplication = "Capture unavailable";
  // Seconds without input after which the user counts as away.
  static constexpr double idleThreshold = 120;
  static constexpr std::chrono::seconds tickInterval{15};
  static std::string accessLostText();
  static std::string storageFailedText();
  static std::string unreadableScreenText();

  // Starts the loop when the controller may collect; otherwise does nothing.
  void start();
  void stopCollection();
  // One collection step. A call while a step runs only asks for one follow-up step.
  rt::Task<> tick();
  // End of collection loop.

  // Pauses and shutdown (ActivityControllerLifecycle.cpp).
  static constexpr const char* pausedStatus = "Screen locked or asleep";
  // Begins the pause named by `reason` ("sleep", "session", "display", "lock", "screensaver");
  // pauses overlap and each is lifted only by its own resume.
  void suspend(const std::string& reason);
  void resume(const std::string& reason);
  // Stops everything in its order when the application quits; never fails.
  rt::Task<> shutdown();
  // End of pauses and shutdown.

  // Screen access, setup and settings (ActivityControllerPermission.cpp).
  static constexpr const char* accessNeeded = "Screen access needed";
  static constexpr const char* accessCheckIncomplete = "Screen access check incomplete";
  // Login item, screen permission, the access check (one at a time) and setup; never fails.
  rt::Task<> refreshPermission();
  void requestScreenAccess();
  // The user gives screen access (Settings::screenAccess, the application's own switch, which the
  // desktop lacks) in the setup, then access is checked as after a request. Setting the switch
  // through settings() works the same way; turning it off ends collection at once.
  void allowScreenAccess();
  // The desktop lets the screen be read (an X11 session), whether or not the user gave access.
  bool screenReadable() const { return deps_.desktop && deps_.desktop->screenAccessPreflight(); }
  void retryCaptureAccess();
  void resumeAutoTrackSetup();
  void relaunch();
  void saveSettings();
  // Writing sets only the published value; saving settings stores it.
  void setProjects(Projects projects);
  // End of screen access, setup and settings.

  // Worker loop and refresh (ActivityControllerRefresh.cpp).
  static constexpr const char* savedActivityUnreadable =
      "Couldn\u2019t read your saved activity. Check available storage.";
  // Maintenance when due, then the open store's episodes and observations, then the workers.
  rt::Task<> refresh(bool onlyIfMaintenanceDue);
  // End of worker loop and refresh.

  // Calendar edits and models (ActivityControllerEdits.cpp).
  // The calendar's reads and edits of the current workspace. The entries of a day: none when not
  // signed in or when the read failed.
  rt::Task<std::optional<std::vector<TimerEntry>>> timerEntries(DateInterval interval);
  // Throw TallyvaneAPIError::missingToken() unless signed in, not quitting and still in
  // `workspaceID`; the service's errors pass unchanged.
  rt::Task<TimerEntry> updateTimer(TimerEntry entry, TimerEntryInterval interval,
                                   std::optional<std::string> workspaceID);
  rt::Task<> deleteTimer(TimerEntry entry, std::optional<std::string> workspaceID);
  // Deletes a calendar session's episodes from the open store; throws Cancelled when no store is
  // open or the workspace is no longer `workspaceID`.
  rt::Task<> deleteActivity(ActivitySession session, std::optional<std::string> workspaceID);

  // Onboarding: sets Auto Track aside until the user resumes its setup.
  void postponeAutoTrack();
  // End of calendar edits and models.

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
  void restoringChanged();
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

  // Opens the pending sign-in's page in the browser; a browser that cannot start ends it.
  void openSignInPage();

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
  rt::Task<TallyvaneConnection> openContext(TallyvaneSession session, std::optional<std::string> workspace,
                                            std::vector<std::optional<std::string>> preferring);
  // Reads the session's tracking workspaces and publishes them when they changed. None when the
  // read failed (quietly) or the session changed meanwhile; a cancellation propagates.
  rt::Task<std::optional<std::vector<TallyvaneWorkspaceChoice>>> republishWorkspaces(
      const TallyvaneSession& captured);
  std::string originKey(const char* prefix) const { return prefix + client_.baseURL(); }
  void setWorkspaces(Workspaces workspaces);
  void setError(OptionalText error) { publish(error_, std::move(error), &ActivityController::errorChanged); }
  // Reads the saved sign-in and opens its store off the main thread, connecting meanwhile; a
  // session without a saved workspace goes on to connect.
  rt::Task<> restoreSignIn();
  // The store of one account, opened on the serial executor that then runs its calls.
  rt::Task<Store> openCollection(std::string accountNamespace);
  // connectSession's steps once `connecting` is set; clears it at the end.
  rt::Task<> connectWhileConnecting(TallyvaneSession session, std::optional<std::string> workspace,
                                    std::vector<std::optional<std::string>> preferring);
  rt::Task<> connectSteps(TallyvaneSession session, std::optional<std::string> workspace,
                          std::vector<std::optional<std::string>> preferring, std::int64_t epoch);
  // Shows the text of a failed connect unless the epoch moved on or shutdown began.
  void connectFailed(const std::exception_ptr& error, std::int64_t epoch);
  void selectCollection(const TallyvaneSession& session, const std::string& workspaceID);
  void selectCollection(const TallyvaneSession& session, const std::string& workspaceID, Store opened);
  void watchTimer();
  void timerChanged();
  void availabilityChanged(bool otherWorkspace);
  void signOutInBackground(TallyvaneSession session);
  // Puts the keyring item back as it was before a save whose connection then failed.
  rt::Task<> restoreKeyring(std::optional<TallyvaneSession> previous);
  // The keyring calls, one at a time in the order made, each on the keyring's executor: an unlock
  // prompt can hold one for as long as the user leaves it open, and none may hold the main thread
  // meanwhile. A stopped task stops waiting at once; the call itself is never cancelled.
  rt::Task<std::optional<TallyvaneSession>> readKeyring();
  rt::Task<> saveKeyring(TallyvaneSession session);
  rt::Task<> deleteKeyring();
  // Sign Out's removal of the saved sign-in; tells when it failed, unless a new sign-in came first.
  rt::Task<> forgetSignIn(std::int64_t epoch);
  // The handle of `store`: one serial executor per store for this controller's life, so the calls
  // made before a switch away and back still run in the order they were made.
  // `serial`, when given, is the executor the store was opened on.
  Store storeHandle(std::shared_ptr<ActivityStore> store, std::shared_ptr<rt::BlockingPool> serial = nullptr);

  // Collection loop: private.
  friend struct ActivityControllerAccess;
  // Saves a closed observation when it has a length, then refreshes while `connection` holds.
  rt::Task<> persist(std::optional<Observation> observation, Store store, std::int64_t connection);
  void clearCaptureError();
  // Reconciles the store's episodes as closing now; a failure leaves them to the next refresh.
  rt::Task<> closeEpisodes(Store store);
  bool sessionAvailable() const { return deps_.desktop && deps_.desktop->sessionIsAvailable(); }
  // The user gave screen access and the desktop lets us read the screen now; never without a
  // desktop. The user's answer comes first: without it the desktop is not asked.
  bool screenAccessPreflight() const { return settings_.value(Settings::screenAccess) && screenReadable(); }
  // Recording, not connecting, not paused, the session in front, and neither epoch moved.
  bool tickMayGoOn(std::int64_t connection, std::int64_t generation) const;
  rt::Task<> collect(std::int64_t connection, std::int64_t generation, Store store);
  void finishTick();
  void setStatus(const char* status);
  void setCaptureError(const std::string& text);
  void openObservation(const char* application, TrackingDisposition disposition, Date at,
                       std::optional<std::string> failure = std::nullopt);
  void recordPrivateActivity(Date at);
  void captureFailed(const std::exception_ptr& failure, Date at);
  Date now() const { return rt::wallDate(*deps_.executor); }
  // End of collection loop: private.

  // Pauses and shutdown: private.
  void observeLifecycle();
  // `deferral` holds a coming sleep until the pause is saved.
  void suspend(const std::string& reason, SleepDeferral deferral);
  rt::Task<> foregroundChanged();
  // Runs `work` in a task of its own, as every lifecycle event is delivered.
  void deliver(std::function<void()> work);
  // End of pauses and shutdown: private.

  // Screen access, setup and settings: private.
  void refreshLoginFields();
  // Follows a change of the user's screen access: one taken away ends collection now, one given
  // checks access again.
  void screenAccessChanged();
  // What access found missing leaves: collection stopped, nothing validated, the gate open.
  void screenAccessMissing();
  // A setup completed before the user's screen access existed keeps Auto Track on: with nothing
  // stored for it, the access counts as given, and is stored.
  void keepEarlierScreenAccess();
  void completeSetup();
  void validationFailed(const std::exception_ptr& failure);
  // End of screen access, setup and settings: private.

  // Worker loop and refresh: private.
  rt::Task<> workerLoop();
  // End of worker loop and refresh: private.

  // The account a worker run is started for: none while signed out, connecting, quitting or
  // refused by the service.
  std::optional<WorkerAccount> workerAccount() const;
  // A source's sentence shown as the error; clearing it clears `error` only while it still shows
  // that sentence.
  void showSynchronizationError(std::string sentence);
  void clearSynchronizationError();

  // Classification (ActivityControllerClassification.cpp): the front of ClassificationWorker.
  // Starts a pass when its conditions hold; returns at once.
  void classifyPending();
  // `classifyPending` after a refresh, which `refreshesBefore` (`refreshesPublished_` before it)
  // tells apart from a refresh that published nothing.
  void classifyPendingAfter(std::int64_t refreshesBefore);
  void retryClassifications();
  void reclassifyReview();
  ClassificationWorker::Owner classifierOwner();
  // End of classification.

  // Context refresh (ActivityControllerContext.cpp): the front of ActivityContextRefresh.
  // Starts a refresh when one is due (sooner `afterWake`) and its conditions hold.
  void refreshContextIfNeeded(bool afterWake);
  // Publishes and keeps the workspace's name as the service has it now.
  void nameWorkspace(const std::string& name);
  ActivityContextRefresh::Owner contextRefreshOwner();
  // End of context refresh.

  // Summaries and sync (ActivityControllerSummaries.cpp, ActivityControllerSync.cpp): the fronts
  // of EpisodeSummaryWorker and EpisodeSyncWorker. Start the worker when its conditions hold;
  // return at once. The refresh and every completed summary call them.
  void summarizePending();
  void syncPending();
  EpisodeSummaryWorker::Owner summaryOwner();
  EpisodeSyncWorker::Owner syncOwner();
  // Publishes the store's episodes when they differ.
  void publishEpisodes(Episodes episodes);
  // End of summaries and sync.

  // Calendar edits and models: private.
  // The edits' common checks.
  void requireWorkspace(const std::optional<std::string>& workspaceID) const;
  // Brings the menu-bar timer and today's total up to date after an edit, without waiting.
  void refreshTimersAfterChange();
  // End of calendar edits and models: private.

  ActivityControllerDependencies deps_;
  // The main thread, the executor's: every public member but the plain reads is called there.
  [[no_unique_address]] rt::ThreadChecker mainThread_{*deps_.executor};

  // Published state that every area sets.
  bool recording_ = false;
  std::string status_ = "Finish setup";
  OptionalText error_;
  Observations observations_;
  // Counts the refreshes that published the store's observations and episodes.
  std::int64_t refreshesPublished_ = 0;
  Episodes episodes_;
  Projects projects_;
  std::int64_t dataRevision_ = 0;

  // Connection, account and workspaces (ActivityController.cpp).
  std::filesystem::path root_;
  TallyvaneClient client_;
  std::unique_ptr<TimerControl> timers_;
  std::optional<TallyvaneSession> session_;
  std::optional<std::string> namespace_;
  bool connected_ = false;
  bool connecting_ = false;
  std::int64_t connectionVersion_ = 0;
  bool authenticationFailed_ = false;
  bool signingIn_ = false;
  std::optional<MacSignInRequest> signInRequest_;
  OptionalAccount account_;
  bool accountUnavailable_ = false;
  std::string workspaceName_;
  Workspaces workspaces_;
  OptionalText workspaceID_;
  bool switchingWorkspace_ = false;
  OptionalText workspaceError_;
  OptionalNotice switchNotice_;
  std::int64_t switchCount_ = 0;
  // The last workspace id and availability the timer watches delivered.
  std::optional<std::string> lastTimerWorkspace_;
  std::optional<bool> lastOtherWorkspace_;
  // Shared with the maintenance run on a pool thread, which may outlive the controller.
  std::shared_ptr<ActivityCollectionStore> collections_;
  Store store_;
  // Every store this controller opened, with its serial executor.
  std::vector<Store> openedStores_;
  // The saved sign-in's read at start; done once it has been read, and its store opened.
  rt::TaskHandle restore_;
  // The connect the restore started for a session without a saved workspace; empty otherwise.
  rt::TaskHandle restoreConnect_;
  bool restoring_ = true;
  // The keyring's serial executor. Destroyed after the tasks (declared last), which stop its
  // waits first, and before the credential store, which outlives this controller: the running
  // call, stopped, ends at once, and nothing queued behind it starts.
  std::shared_ptr<rt::BlockingPool> keyring_;

  // Collection loop (ActivityControllerCollection.cpp).
  rt::TaskHandle loop_;
  std::int64_t generation_ = 0;
  std::optional<Observation> pending_;
  OptionalText captureError_;
  CaptureScheduler captureScheduler_;

  // Pauses and shutdown (ActivityControllerLifecycle.cpp).
  std::set<std::string> suspensionReasons_;
  std::vector<QMetaObject::Connection> lifecycleTokens_;
  bool shuttingDown_ = false;

  // Screen access, setup and settings (ActivityControllerPermission.cpp).
  SettingValues settings_{*deps_.preferences, Settings::autoTrackToggles};
  bool autoTrackPostponed_ = false;
  bool setupComplete_ = false;
  bool permissionRequested_ = false;
  bool checkingPermission_ = false;
  std::optional<Date> permissionRetryAfter_;
  bool loginEnabled_ = false;
  bool loginNeedsApproval_ = false;
  bool screenPermission_ = false;
  bool captureDeclined_ = false;
  bool captureAccessValidated_ = false;
  std::string idleExemptApplications_;
  std::string exclusions_ = defaultExclusions;
  Projects savedProjects_;

  // Worker loop and refresh (ActivityControllerRefresh.cpp).
  rt::TaskHandle workerWakeup_;
  Date lastPrune_ = Date::distantPast();
  OptionalText synchronizationError_;

  // Classification, summaries, sync and context refresh (ActivityControllerClassification.cpp,
  // ...Summaries.cpp, ...Sync.cpp, ...Context.cpp): each worker's slot holds the one running task
  // of its kind and empties itself at its end.
  ClassificationWorker classifier_{tasks_, *deps_.executor, deps_.pools, classifierOwner()};
  EpisodeSummaryWorker summaryWorker_{tasks_, *deps_.executor, deps_.pools, summaryOwner()};
  EpisodeSyncWorker sync_{tasks_, *deps_.executor, deps_.pools, deps_.iconLocator, syncOwner()};
  ActivityContextRefresh contextRefresh_{tasks_, *deps_.executor, deps_.pools, classifier_,
                                         contextRefreshOwner()};

  // Last: destroyed first, so no task outlives the state it reads.
  rt::TaskScope tasks_;
};

}  // namespace tallyvane
