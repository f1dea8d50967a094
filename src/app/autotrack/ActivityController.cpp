#include "app/autotrack/ActivityController.h"

#include <QMetaMethod>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "activity/TallyvaneAPIError.h"
#include "app/autotrack/ActivityErrorText.h"
#include "app/runtime/RunBlocking.h"
#include "app/runtime/SignalAwaiter.h"
#include "app/system/Announcer.h"
#include "app/system/LoginItem.h"
#include "app/system/PreferenceKeys.h"
#include "app/system/Preferences.h"
#include "app/system/UrlOpener.h"
#include "foundation/Cancelled.h"
#include "foundation/Seconds.h"
#include "foundation/StrictJson.h"
#include "foundation/Text.h"
#include "service/AppIdentity.h"
#include "service/TallyvaneActivity.h"
#include "service/TallyvaneConfiguration.h"
#include "service/TallyvaneSignIn.h"
#include "timers/TimerText.h"

namespace tallyvane {
namespace {

std::vector<WorkProject> decodeProjects(const std::optional<std::string>& data) {
  if (!data)
    return {};
  try {
    const Json json = StrictJson::parse(*data);
    if (!json.is_array())
      return {};
    std::vector<WorkProject> projects;
    for (const Json& item : json)
      projects.push_back(WorkProject::fromJson(item));
    return projects;
  } catch (...) {
    return {};
  }
}

}  // namespace

std::filesystem::path ActivityController::defaultDataRoot() {
  std::filesystem::path base;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && std::filesystem::path(dataHome).is_absolute()) {
    base = dataHome;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home != nullptr ? home : "") / ".local" / "share";
  }
  return base / "Tallyvane Activity";
}

std::string ActivityController::serviceOrigin(const std::vector<std::string>& arguments,
                                              const std::optional<std::string>& configuredServer) {
  // The core's rule counts the program path first; the application passes its arguments without it.
  std::vector<std::string> launch{std::string()};
  launch.insert(launch.end(), arguments.begin(), arguments.end());
  return TallyvaneConfiguration::serverURL(launch, configuredServer);
}

TallyvaneClient ActivityController::makeClient(const ActivityControllerDependencies& dependencies) {
  return TallyvaneClient(serviceOrigin(dependencies.arguments, dependencies.configuredServer),
                         dependencies.makeTransport());
}

ActivityController::ActivityController(ActivityControllerDependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)), client_(makeClient(deps_)), tasks_(*deps_.executor) {
  Preferences& preferences = *deps_.preferences;
  // The defaults, with the four values read from the system.
  autoTrackPostponed_ = preferences.boolValue(PreferenceKeys::autoTrackPostponed).value_or(false);
  loginEnabled_ = deps_.loginItem->status() == LoginItem::Status::enabled;
  loginNeedsApproval_ = deps_.loginItem->status() == LoginItem::Status::requiresApproval;
  screenPermission_ = screenAccessPreflight();

  // The data root; no folder is made yet.
  root_ = deps_.dataRoot;
  collections_ = std::make_unique<ActivityCollectionStore>(
      root_, deps_.makeStore ? deps_.makeStore : ActivityCollectionStore::defaultFactory());

  // The origin and the client were settled above, before anything else was built.
  timers_ = std::move(deps_.timers);
  watchTimer();

  if (auto stored = preferences.stringValue(PreferenceKeys::excludedApplications))
    exclusions_ = *stored;
  idleExemptApplications_ = preferences.stringValue(PreferenceKeys::idleExemptApplications).value_or("");

  observeLifecycle();
  connect(&settings_, &SettingValues::changed, this, &ActivityController::screenAccessChanged);

  keyring_ = deps_.pools.makeSerial();
  // The saved sign-in is read and its store opened off the main thread: the keyring's round trip
  // and the store's files would otherwise hold back the tray's first paint. Until then the
  // controller shows itself connecting.
  if (!preferences.boolValue(originKey(PreferenceKeys::connectionDisabledPrefix.data())).value_or(false)) {
    connecting_ = true;
    restore_ = tasks_.spawn([this]() -> rt::Task<> { co_await restoreSignIn(); });
  }
  tasks_.spawn([this]() -> rt::Task<> {
    co_await restore_.finished();
    co_await restoreConnect_.finished();
    std::exception_ptr failure;
    try {
      co_await refresh(false);
      refreshContextIfNeeded(false);
      co_await refreshPermission();
      // A check the worker loop began first is the one that settles Auto Track.
      while (checkingPermission_)
        co_await rt::awaitSignal(this, &ActivityController::checkingPermissionChanged);
    } catch (...) {
      failure = std::current_exception();
    }
    publish(restoring_, false, &ActivityController::restoringChanged);
    if (failure)
      std::rethrow_exception(failure);
  });
  workerWakeup_ = tasks_.spawn([this]() -> rt::Task<> { co_await workerLoop(); });
}

// The tasks go first (tasks_ is declared last) and stop every keyring wait; the keyring's
// executor then ends its stopped call at once, without waiting on the keyring's unlock prompt.
ActivityController::~ActivityController() = default;

rt::Task<std::optional<TallyvaneSession>> ActivityController::readKeyring() {
  auto call = rt::runBlocking(*keyring_, &TallyvaneCredentialStore::readSession, deps_.credentials,
                              client_.baseURL());
  co_return co_await std::move(call);
}

rt::Task<> ActivityController::saveKeyring(TallyvaneSession session) {
  auto call = rt::runBlocking(*keyring_, &TallyvaneCredentialStore::saveSession, deps_.credentials,
                              std::move(session), client_.baseURL());
  co_await std::move(call);
}

rt::Task<> ActivityController::deleteKeyring() {
  auto call = rt::runBlocking(*keyring_, &TallyvaneCredentialStore::deleteSession, deps_.credentials,
                              client_.baseURL());
  co_await std::move(call);
}

rt::Task<> ActivityController::restoreSignIn() {
  const std::int64_t epoch = connectionVersion_;
  const std::optional<std::string> workspace =
      deps_.preferences->stringValue(originKey(PreferenceKeys::workspaceIDPrefix.data()));
  std::optional<TallyvaneSession> stored;
  Store opened;
  std::exception_ptr failure;
  try {
    stored = co_await readKeyring();
    if (stored && workspace)
      opened = co_await openCollection(client_.accountNamespace(stored->userID, *workspace));
  } catch (...) {
    failure = std::current_exception();
  }
  // Dropped when a sign-out or the quit came first. A session without a saved workspace goes on
  // to connect below, still showing connecting; every other outcome ends here.
  const bool current = !shuttingDown_ && connectionVersion_ == epoch && !Cancelled::isCancellation(failure);
  if (!current || failure || !stored || opened) {
    if (current && opened) {
      try {
        selectCollection(*stored, *workspace, opened);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    if (current && failure)
      setError(std::string(restoreFailed));
    publish(connecting_, false, &ActivityController::connectingChanged);
    start();
    co_return;
  }
  TallyvaneSession session = *stored;
  restoreConnect_ = tasks_.spawn(
      [this, session]() -> rt::Task<> { co_await connectWhileConnecting(session, std::nullopt, {}); });
}

rt::Task<ActivityController::Store> ActivityController::openCollection(std::string accountNamespace) {
  // Opened on the serial executor that then runs every call on it.
  std::shared_ptr<rt::BlockingPool> serial = deps_.pools.makeSerial();
  auto open = rt::runBlocking(*serial, [collections = collections_, accountNamespace](std::stop_token) {
    return collections->collection(accountNamespace);
  });
  std::shared_ptr<ActivityStore> store = co_await std::move(open);
  co_return storeHandle(std::move(store), std::move(serial));
}

void ActivityController::watchTimer() {
  timers_->observe([this] { timerChanged(); },
                   [this](bool otherWorkspace) { availabilityChanged(otherWorkspace); });
}

void ActivityController::timerChanged() {
  const std::optional<RunningTimer> timer = timers_->timer();
  if (!timer || !timer->workspaceId)
    return;
  if (lastTimerWorkspace_ == timer->workspaceId)
    return;
  lastTimerWorkspace_ = timer->workspaceId;
  const std::string& id = *timer->workspaceId;
  const bool listed = std::any_of(workspaces_.begin(), workspaces_.end(),
                                  [&](const auto& workspace) { return workspace.id == id; });
  if (!listed)
    tasks_.spawn([this]() -> rt::Task<> { co_await refreshWorkspaces(); });
}

void ActivityController::availabilityChanged(bool otherWorkspace) {
  if (lastOtherWorkspace_ == otherWorkspace)
    return;
  lastOtherWorkspace_ = otherWorkspace;
  if (otherWorkspace)
    tasks_.spawn([this]() -> rt::Task<> { co_await confirmMembership(); });
}

void ActivityController::setExclusions(const std::string& exclusions) {
  mainThread_.check();
  publish(exclusions_, exclusions, &ActivityController::exclusionsChanged);
}

bool ActivityController::runningOutsideApplications() const {
  return ActivityErrorText::runningOutsideApplications();
}

void ActivityController::setWorkspaces(Workspaces workspaces) {
  publish(workspaces_, std::move(workspaces), &ActivityController::workspacesChanged);
  timers_->setWorkspaces(workspaces_);
}

// ---- Connection and account context ----

void ActivityController::selectCollection(const TallyvaneSession& session, const std::string& workspaceID) {
  selectCollection(
      session, workspaceID,
      storeHandle(collections_->collection(client_.accountNamespace(session.userID, workspaceID))));
}

void ActivityController::selectCollection(const TallyvaneSession& session, const std::string& workspaceID,
                                          Store opened) {
  Preferences& preferences = *deps_.preferences;
  const std::string accountNamespace = client_.accountNamespace(session.userID, workspaceID);

  if (setupComplete_)
    preferences.setBool(PreferenceKeys::keyed(PreferenceKeys::setupCompletePrefix, accountNamespace), true);
  ++connectionVersion_;

  contextRefresh_.collectionOpened();

  if (!(account_ && account_->id == session.userID)) {
    assign(account_, std::nullopt, &ActivityController::accountChanged);
    assign(accountUnavailable_, false, &ActivityController::accountUnavailableChanged);
  }

  session_ = session;
  publish(workspaceID_, workspaceID, &ActivityController::workspaceIDChanged);
  namespace_ = accountNamespace;
  preferences.setString(originKey(PreferenceKeys::workspaceIDPrefix.data()), workspaceID);

  store_ = std::move(opened);
  root_ = collections_->root() / "accounts" / accountNamespace;
  lastPrune_ = Date::distantPast();

  ++dataRevision_;
  publish(observations_, Observations{}, &ActivityController::observationsChanged);
  ++dataRevision_;
  publish(episodes_, Episodes{}, &ActivityController::episodesChanged);
  classifier_.collectionOpened();
  sync_.collectionOpened();

  publish(connected_, true, &ActivityController::connectedChanged);
  timers_->connectSession(session, workspaceID);

  publish(
      workspaceName_,
      preferences.stringValue(PreferenceKeys::keyed(PreferenceKeys::workspaceNamePrefix, accountNamespace))
          .value_or("Tallyvane"),
      &ActivityController::workspaceNameChanged);
  publish(setupComplete_,
          preferences.boolValue(PreferenceKeys::keyed(PreferenceKeys::setupCompletePrefix, accountNamespace))
              .value_or(false),
          &ActivityController::setupCompleteChanged);
  keepEarlierScreenAccess();
  Projects projects = decodeProjects(
      preferences.dataValue(PreferenceKeys::keyed(PreferenceKeys::projectsPrefix, accountNamespace)));
  ++dataRevision_;
  publish(projects_, projects, &ActivityController::projectsChanged);
  savedProjects_ = std::move(projects);
}

rt::Task<> ActivityController::connectSession(TallyvaneSession session, std::optional<std::string> workspace,
                                              std::vector<std::optional<std::string>> preferring) {
  mainThread_.check();
  // A connect asked for while the saved sign-in is still being read waits for it.
  if (!restore_.done())
    co_await restore_.finished();
  if (connecting_ || shuttingDown_)
    co_return;
  publish(connecting_, true, &ActivityController::connectingChanged);
  co_await connectWhileConnecting(std::move(session), std::move(workspace), std::move(preferring));
}

rt::Task<> ActivityController::connectWhileConnecting(TallyvaneSession session,
                                                      std::optional<std::string> workspace,
                                                      std::vector<std::optional<std::string>> preferring) {
  const std::int64_t epoch = connectionVersion_;
  try {
    co_await connectSteps(std::move(session), std::move(workspace), std::move(preferring), epoch);
  } catch (...) {
    // A cancelled connect ends quietly; its failures were reported inside.
  }
  publish(connecting_, false, &ActivityController::connectingChanged);
  start();
}

void ActivityController::connectFailed(const std::exception_ptr& error, std::int64_t epoch) {
  if (Cancelled::isCancellation(error) || shuttingDown_ || connectionVersion_ != epoch)
    return;
  try {
    std::rethrow_exception(error);
  } catch (const NoTrackingWorkspace&) {
    setError(std::string(noTrackingWorkspace));
    return;
  } catch (...) {
  }
  setError(ActivityErrorText::friendlyError(error, connectFailedText));
}

rt::Task<> ActivityController::connectSteps(TallyvaneSession session, std::optional<std::string> workspace,
                                            std::vector<std::optional<std::string>> preferring,
                                            std::int64_t epoch) {
  if (contextRefresh_.running()) {
    contextRefresh_.cancel();
    co_await contextRefresh_.finished();
  }
  if (shuttingDown_ || connectionVersion_ != epoch)
    co_return;

  std::optional<TallyvaneConnection> connection;
  std::exception_ptr failure;
  try {
    connection = co_await openContext(session, workspace, preferring);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    co_return connectFailed(failure, epoch);
  if (shuttingDown_ || connectionVersion_ != epoch)
    co_return;

  stopCollection();
  if (classifier_.running())
    co_await classifier_.finished();
  if (shuttingDown_ || connectionVersion_ != epoch)
    co_return;

  // What the keyring held before this save, to put back if the new context cannot be opened.
  // Both wait on the keyring's unlock prompt for as long as it is open, off the main thread.
  std::optional<TallyvaneSession> previous = session_;
  try {
    previous = co_await readKeyring();
  } catch (...) {
    failure = std::current_exception();
  }
  if (Cancelled::isCancellation(failure))
    co_return;
  failure = nullptr;
  if (shuttingDown_ || connectionVersion_ != epoch)
    co_return;
  try {
    co_await saveKeyring(session);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    co_return connectFailed(failure, epoch);
  // A sign-out while the save waited: its removal, queued behind the save, undoes it.
  if (shuttingDown_ || connectionVersion_ != epoch)
    co_return;
  try {
    selectCollection(session, connection->workspace.id);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await restoreKeyring(previous);
    co_return connectFailed(failure, epoch);
  }

  epoch = connectionVersion_;
  deps_.preferences->setBool(originKey(PreferenceKeys::connectionDisabledPrefix.data()), false);
  if (!store_)
    co_return;
  if (connectionVersion_ != epoch)
    co_return;
  try {
    co_await applyProjects(connection->projects, store_, epoch);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    co_return connectFailed(failure, epoch);
  if (connectionVersion_ == epoch)
    nameWorkspace(connection->workspace.name);
  if (shuttingDown_ || connectionVersion_ != epoch)
    co_return;

  const Date now = rt::wallDate(*deps_.executor);
  const bool includeLegacy = !contextRefresh_.recoveredDeferredWork();
  // Named first: g++ 12 destroys a by-value capture made inside a co_await expression twice.
  auto retry = [now, includeLegacy](ActivityStore& store) {
    store.retryDeferredEpisodesAfterConnection(now, includeLegacy);
  };
  try {
    co_await store_.call(std::move(retry));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    co_return connectFailed(failure, epoch);
  if (shuttingDown_ || connectionVersion_ != epoch)
    co_return;

  contextRefresh_.tookUpDeferredWork(rt::wallDate(*deps_.executor));
  setError(std::nullopt);
  synchronizationError_.reset();
  authenticationFailed_ = false;
  classifier_.liftBackOff();
  retryClassifications();

  co_await refreshWorkspaces();
  if (!account_)
    co_await loadAccount();
  co_await refresh(false);
  co_await refreshPermission();
}

rt::Task<> ActivityController::restoreKeyring(std::optional<TallyvaneSession> previous) {
  std::exception_ptr failure;
  try {
    if (previous)
      co_await saveKeyring(*previous);
    else
      co_await deleteKeyring();
  } catch (...) {
    // The connect's own failure text is the one shown.
    failure = std::current_exception();
  }
  if (Cancelled::isCancellation(failure))
    std::rethrow_exception(failure);
}

rt::Task<TallyvaneConnection> ActivityController::openContext(
    TallyvaneSession session, std::optional<std::string> workspace,
    std::vector<std::optional<std::string>> preferring) {
  if (workspace) {
    auto call =
        rt::runBlocking(*deps_.pools.network, &TallyvaneActivity::connect, client_, session, *workspace);
    co_return co_await std::move(call);
  }
  std::set<std::string> rejected;
  for (;;) {
    const std::vector<TallyvaneWorkspaceChoice> list = co_await trackingWorkspaces(session);
    std::vector<TallyvaneWorkspaceChoice> candidates;
    for (const TallyvaneWorkspaceChoice& choice : list) {
      if (!rejected.contains(choice.id))
        candidates.push_back(choice);
    }
    const std::optional<TallyvaneWorkspaceChoice> choice =
        TallyvaneWorkspaceChoice::starting(candidates, preferring);
    if (!choice)
      throw NoTrackingWorkspace();
    std::exception_ptr failure;
    try {
      auto call =
          rt::runBlocking(*deps_.pools.network, &TallyvaneActivity::connect, client_, session, choice->id);
      co_return co_await std::move(call);
    } catch (...) {
      failure = std::current_exception();
    }
    if (ActivityErrorText::isMembershipLoss(failure) && rejected.empty()) {
      rejected.insert(choice->id);
      continue;
    }
    std::rethrow_exception(failure);
  }
}

rt::Task<std::vector<TallyvaneWorkspaceChoice>> ActivityController::trackingWorkspaces(
    TallyvaneSession session) {
  auto call = rt::runBlocking(*deps_.pools.network, &TallyvaneClient::workspaces, client_, session);
  std::vector<TallyvaneWorkspaceChoice> all = co_await std::move(call);
  std::vector<TallyvaneWorkspaceChoice> tracking;
  for (TallyvaneWorkspaceChoice& choice : all) {
    if (choice.role != "client")
      tracking.push_back(std::move(choice));
  }
  std::stable_sort(tracking.begin(), tracking.end(),
                   [](const auto& a, const auto& b) { return Text::compareNumeric(a.name, b.name) < 0; });
  co_return tracking;
}

rt::Task<> ActivityController::refreshWorkspaces() {
  mainThread_.check();
  if (!session_)
    co_return;
  const TallyvaneSession captured = *session_;
  co_await republishWorkspaces(captured);
}

rt::Task<std::optional<std::vector<TallyvaneWorkspaceChoice>>> ActivityController::republishWorkspaces(
    const TallyvaneSession& captured) {
  std::vector<TallyvaneWorkspaceChoice> list;
  std::exception_ptr failure;
  try {
    list = co_await trackingWorkspaces(captured);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (Cancelled::isCancellation(failure))
      std::rethrow_exception(failure);
    co_return std::nullopt;
  }
  if (session_ != captured)
    co_return std::nullopt;
  if (workspaces_ != list)
    setWorkspaces(list);
  co_return list;
}

rt::Task<> ActivityController::loadAccount() {
  mainThread_.check();
  if (!session_)
    co_return;
  const TallyvaneSession captured = *session_;
  std::optional<TallyvaneAccount> loaded;
  std::exception_ptr failure;
  try {
    auto call = rt::runBlocking(*deps_.pools.network, &TallyvaneClient::account, client_, captured);
    loaded = co_await std::move(call);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && Cancelled::isCancellation(failure))
    std::rethrow_exception(failure);
  if (session_ != captured)
    co_return;
  if (loaded) {
    assign(account_, loaded, &ActivityController::accountChanged);
    assign(accountUnavailable_, false, &ActivityController::accountUnavailableChanged);
  } else {
    assign(accountUnavailable_, !account_.has_value(), &ActivityController::accountUnavailableChanged);
  }
}

void ActivityController::disconnectSession() {
  mainThread_.check();
  if (session_)
    signOutInBackground(*session_);

  setWorkspaces({});
  publish(workspaceID_, std::nullopt, &ActivityController::workspaceIDChanged);
  publish(workspaceError_, std::nullopt, &ActivityController::workspaceErrorChanged);
  publish(switchNotice_, std::nullopt, &ActivityController::switchNoticeChanged);
  publish(account_, std::nullopt, &ActivityController::accountChanged);
  publish(accountUnavailable_, false, &ActivityController::accountUnavailableChanged);

  restore_.cancel();
  contextRefresh_.cancel();
  stopCollection();
  deps_.preferences->setBool(originKey(PreferenceKeys::connectionDisabledPrefix.data()), true);
  ++connectionVersion_;
  timers_->disconnectSession();

  session_.reset();
  namespace_.reset();
  publish(connected_, false, &ActivityController::connectedChanged);
  publish(setupComplete_, false, &ActivityController::setupCompleteChanged);

  ++dataRevision_;
  publish(observations_, Observations{}, &ActivityController::observationsChanged);
  ++dataRevision_;
  publish(episodes_, Episodes{}, &ActivityController::episodesChanged);
  ++dataRevision_;
  publish(projects_, Projects{}, &ActivityController::projectsChanged);
  savedProjects_.clear();
  publish(workspaceName_, std::string(), &ActivityController::workspaceNameChanged);

  authenticationFailed_ = false;
  synchronizationError_.reset();
  captureError_.reset();
  setError(std::nullopt);
  store_ = Store();

  publish(status_, std::string("Sign in to Tallyvane"), &ActivityController::statusChanged);
  classifier_.reset();

  const std::int64_t epoch = connectionVersion_;
  tasks_.spawn([this, epoch]() -> rt::Task<> { co_await forgetSignIn(epoch); });
}

rt::Task<> ActivityController::forgetSignIn(std::int64_t epoch) {
  std::exception_ptr failure;
  try {
    co_await deleteKeyring();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && !Cancelled::isCancellation(failure) && !shuttingDown_ && connectionVersion_ == epoch)
    setError(std::string(keyringDeleteFailed));
}

void ActivityController::signOutInBackground(TallyvaneSession session) {
  tasks_.spawn([this, session]() -> rt::Task<> {
    try {
      auto call = rt::runBlocking(*deps_.pools.network, &TallyvaneSignIn::signOut, client_, session);
      co_await std::move(call);
    } catch (...) {
      // The service forgets the session on its own in time; nothing to tell the user.
    }
  });
}

rt::Task<> ActivityController::applyProjects(std::vector<WorkProject> projects, Store store,
                                             std::int64_t connection) {
  if (connection != connectionVersion_ || projects == projects_)
    co_return;
  Json array = Json::array();
  for (const WorkProject& project : projects)
    array.push_back(project.toJson());
  const std::string data = array.dump();
  co_await store.call([](ActivityStore& target) { target.reclassifyReview(); });
  co_await rt::checkCancellation();
  if (connection != connectionVersion_)
    co_return;
  if (namespace_)
    deps_.preferences->setData(PreferenceKeys::keyed(PreferenceKeys::projectsPrefix, *namespace_), data);
  ++dataRevision_;
  publish(projects_, projects, &ActivityController::projectsChanged);
  savedProjects_ = std::move(projects);
  classifier_.forgetAnswers();
}

std::optional<WorkerAccount> ActivityController::workerAccount() const {
  if (shuttingDown_ || connecting_ || !connected_ || authenticationFailed_ || !store_ || !session_ ||
      !workspaceID_)
    return std::nullopt;
  return WorkerAccount{connectionVersion_, store_, {client_, *session_, *workspaceID_}};
}

void ActivityController::showSynchronizationError(std::string sentence) {
  synchronizationError_ = std::move(sentence);
  setError(synchronizationError_);
}

void ActivityController::clearSynchronizationError() {
  if (error_ && error_ == synchronizationError_)
    setError(std::nullopt);
  synchronizationError_.reset();
}

ActivityController::Store ActivityController::storeHandle(std::shared_ptr<ActivityStore> store,
                                                          std::shared_ptr<rt::BlockingPool> serial) {
  for (const Store& opened : openedStores_) {
    if (opened.store() == store)
      return opened;
  }
  openedStores_.emplace_back(std::move(store), serial ? std::move(serial) : deps_.pools.makeSerial());
  return openedStores_.back();
}

// ---- Browser sign-in ----

void ActivityController::beginSignIn() {
  mainThread_.check();
  MacSignInRequest request;
  try {
    request = MacSignInRequest::make(AppIdentity::callbackScheme());
  } catch (...) {
    setError(ActivityErrorText::signInError(std::current_exception()));
    return;
  }
  signInRequest_ = request;
  publish(signingIn_, true, &ActivityController::signingInChanged);
  setError(std::nullopt);
  openSignInPage();
}

void ActivityController::reopenSignIn() {
  mainThread_.check();
  if (!signInRequest_) {
    beginSignIn();
    return;
  }
  openSignInPage();
}

void ActivityController::openSignInPage() {
  // Without a browser the sign-in would wait for ever: the window says so and offers it again.
  if (!deps_.urlOpener->open(QUrl(QString::fromStdString(signInRequest_->authorizeURL(client_.baseURL()))))) {
    cancelSignIn();
    setError(std::string(browserUnavailable));
  }
}

void ActivityController::cancelSignIn() {
  mainThread_.check();
  signInRequest_.reset();
  publish(signingIn_, false, &ActivityController::signingInChanged);
}

rt::Task<> ActivityController::completeSignIn(std::string url) {
  mainThread_.check();
  if (!signInRequest_) {
    if (!connected_)
      setError(std::string(signInEnded));
    co_return;
  }
  const MacSignInRequest request = *signInRequest_;
  std::string code;
  try {
    code = request.code(url);
  } catch (const UserFacingError& refused) {
    setError(refused.userText());
    co_return;
  }
  signInRequest_.reset();

  // Weighed against the saved sign-in, once that has been read.
  if (!restore_.done())
    co_await restore_.finished();
  const bool wasConnected = connected_;
  const std::optional<TallyvaneSession> previous = session_;

  std::optional<MacSignIn> signIn;
  std::exception_ptr failure;
  try {
    auto call = rt::runBlocking(*deps_.pools.network, &TallyvaneSignIn::redeemSignIn, client_, code,
                                request.verifier);
    signIn = co_await std::move(call);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (Cancelled::isCancellation(failure))
      std::rethrow_exception(failure);
    setError(ActivityErrorText::signInError(failure));
    publish(signingIn_, false, &ActivityController::signingInChanged);
    co_return;
  }

  // The workspace last used on this server first, the one the service suggests second.
  std::vector<std::optional<std::string>> preferring{
      deps_.preferences->stringValue(originKey(PreferenceKeys::workspaceIDPrefix.data())),
      signIn->workspaceID};
  co_await connectSession(signIn->session, std::nullopt, preferring);

  if (session_ == signIn->session) {
    if (previous && *previous != signIn->session)
      signOutInBackground(*previous);
    if (!wasConnected)
      setLaunchAtLogin(true);
  } else {
    // Not adopted. A session equal to the one in use counts as adopted above, so the session in
    // use is never signed out here.
    signOutInBackground(signIn->session);
  }
  publish(signingIn_, false, &ActivityController::signingInChanged);
}

void ActivityController::forwardChanges(QObject& receiver) const {
  const QMetaObject& target = *receiver.metaObject();
  const QMetaMethod changed = target.method(target.indexOfSignal("changed()"));
  // The stored activity and the classifier's progress change at every tick, and these windows show
  // neither: the calendar follows them through its own source.
  const QMetaMethod unshown[] = {QMetaMethod::fromSignal(&ActivityController::observationsChanged),
                                 QMetaMethod::fromSignal(&ActivityController::episodesChanged),
                                 QMetaMethod::fromSignal(&ActivityController::classificationStatusChanged)};
  for (int i = staticMetaObject.methodOffset(); i < staticMetaObject.methodCount(); ++i) {
    const QMetaMethod method = staticMetaObject.method(i);
    if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0 &&
        std::find(std::begin(unshown), std::end(unshown), method) == std::end(unshown))
      connect(this, method, &receiver, changed);
  }
  connect(&settings_, QMetaMethod::fromSignal(&SettingValues::changed), &receiver, changed);
}

// ---- Workspace membership and switching ----

rt::Task<> ActivityController::confirmMembership() {
  mainThread_.check();
  if (!session_ || !workspaceID_ || connecting_ || shuttingDown_)
    co_return;
  const TallyvaneSession captured = *session_;
  const std::string capturedWorkspace = *workspaceID_;
  const std::optional<std::vector<TallyvaneWorkspaceChoice>> listed = co_await republishWorkspaces(captured);
  if (!listed)
    co_return;
  const std::vector<TallyvaneWorkspaceChoice>& list = *listed;
  if (std::any_of(list.begin(), list.end(),
                  [&](const auto& choice) { return choice.id == capturedWorkspace; }))
    co_return;
  co_await connectSession(captured, std::nullopt, {});
}

bool ActivityController::followMembershipLoss(const std::exception_ptr& error) {
  if (!ActivityErrorText::isMembershipLoss(error))
    return false;
  tasks_.spawn([this]() -> rt::Task<> { co_await confirmMembership(); });
  return true;
}

rt::Task<bool> ActivityController::switchWorkspace(std::string id) {
  mainThread_.check();
  if (!session_)
    co_return false;
  if (workspaceID_ == id)
    co_return false;
  if (connecting_ || switchingWorkspace_ || shuttingDown_)
    co_return false;
  if (std::none_of(workspaces_.begin(), workspaces_.end(),
                   [&](const auto& choice) { return choice.id == id; }))
    co_return false;
  publish(workspaceError_, std::nullopt, &ActivityController::workspaceErrorChanged);
  publish(switchingWorkspace_, true, &ActivityController::switchingWorkspaceChanged);
  co_await connectSession(*session_, id, {});
  if (workspaceID_ == id) {
    publish(switchingWorkspace_, false, &ActivityController::switchingWorkspaceChanged);
    co_return true;
  }
  publish(workspaceError_, error_ ? *error_ : std::string(switchFailed),
          &ActivityController::workspaceErrorChanged);
  publish(switchingWorkspace_, false, &ActivityController::switchingWorkspaceChanged);
  co_return false;
}

rt::Task<> ActivityController::goToWorkspace(std::string id) {
  mainThread_.check();
  const auto find = [&]() -> std::optional<TallyvaneWorkspaceChoice> {
    for (const TallyvaneWorkspaceChoice& choice : workspaces_) {
      if (choice.id == id)
        return choice;
    }
    return std::nullopt;
  };
  std::optional<TallyvaneWorkspaceChoice> target = find();
  if (!target) {
    co_await refreshWorkspaces();
    target = find();
    if (!target)
      co_return;
  }
  std::optional<RunningTimer> timerThere = timers_->timer();
  if (timerThere && timerThere->workspaceId != id)
    timerThere.reset();
  publish(switchNotice_, std::nullopt, &ActivityController::switchNoticeChanged);
  const bool ok = co_await switchWorkspace(id);
  std::optional<WorkspaceSwitchNotice> notice;
  if (ok) {
    publish(switchCount_, switchCount_ + 1, &ActivityController::switchCountChanged);
    // The timer was noted before the switch; its elapsed time is read now.
    std::int64_t elapsed = 0;
    if (const std::optional<Date> start = timers_->timerStart())
      elapsed = std::max<std::int64_t>(0, Seconds::whole(timers_->clock() - *start));

    if (!timerThere) {
      notice = WorkspaceSwitchNotice{Uuid::random(), "Switched to " + target->name, std::string(switchedHere),
                                     false};
    } else {
      notice = WorkspaceSwitchNotice{
          Uuid::random(), "Switched to " + target->name + ", where your timer is running",
          TimerText::menuItem(timerThere->title(), 60) + " \u00b7 " + TimerText::duration(elapsed), false};
    }
  } else if (workspaceError_) {
    notice = WorkspaceSwitchNotice{Uuid::random(), *workspaceError_, std::nullopt, true};
  }
  if (!notice)
    co_return;
  publish(switchNotice_, notice, &ActivityController::switchNoticeChanged);
  if (deps_.announcer != nullptr)
    notice->announce(*deps_.announcer);
}

void ActivityController::clearSwitchNotice() {
  mainThread_.check();
  publish(switchNotice_, std::nullopt, &ActivityController::switchNoticeChanged);
}

}  // namespace tallyvane
