#include "app/timers/TimerController.h"

#include <QTimeZone>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "activity/TallyvaneAPIError.h"
#include "app/runtime/RunBlocking.h"
#include "app/runtime/Sleep.h"
#include "app/runtime/WhenAll.h"
#include "app/system/PreferenceKeys.h"
#include "app/system/Settings.h"
#include "foundation/Cancelled.h"
#include "foundation/Seconds.h"
#include "foundation/Text.h"
#include "foundation/Uuid.h"
#include "service/ActivitySyncRetryPolicy.h"
#include "timers/TallyvaneClientTimers.h"

namespace tallyvane {

namespace {

constexpr std::size_t recentLimit = 5;
constexpr double summaryInterval = 60;
constexpr double recentInterval = 300;
constexpr double pollInterval = 30;
constexpr double anchorTolerance = 2.0;
constexpr double errorLifetime = 60;
constexpr const char* stillSaving = "Tallyvane is still saving your last change.";

std::string systemTimeZone() {
  return QTimeZone::systemTimeZoneId().toStdString();
}

// Two reports show the same timer when nothing the strip or the menus name differs; the growing
// elapsed time and the start are left out so that each read does not republish the timer.
bool showsSame(const RunningTimer& a, const RunningTimer& b) {
  return a.id == b.id && a.title() == b.title() && a.projectName == b.projectName &&
         a.clientName == b.clientName && a.billable == b.billable && a.workspaceId == b.workspaceId &&
         a.workspaceName == b.workspaceName;
}

const TallyvaneAPIError* apiError(const std::exception_ptr& error, TallyvaneAPIError& holder) {
  try {
    std::rethrow_exception(error);
  } catch (const TallyvaneAPIError& api) {
    holder = api;
    return &holder;
  } catch (...) {
    return nullptr;
  }
}

bool isTransportFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    return ActivitySyncRetryPolicy::isTransportFailure(exception);
  } catch (...) {
    return false;
  }
}

bool retryable(const std::exception_ptr& error) {
  if (isTransportFailure(error))
    return true;
  TallyvaneAPIError holder = TallyvaneAPIError::unavailable();
  const TallyvaneAPIError* api = apiError(error, holder);
  if (api == nullptr || api->kind() != TallyvaneAPIError::Kind::http)
    return false;
  return api->status() == 408 || (api->status() >= 500 && api->status() <= 599);
}

// Up to three attempts of the blocking `call` with one set of arguments, waiting 1 s after the
// first and 3 s after the second retryable failure on the monotonic clock. Throws the failure that
// ended the attempts; a cancelled wait ends them with the cancellation.
template <class F, class... Args>
rt::Task<std::invoke_result_t<F&, Args&..., std::stop_token>> attempts(rt::BlockingPool& pool, F function,
                                                                       Args... args) {
  using Result = std::invoke_result_t<F&, Args&..., std::stop_token>;
  constexpr double waits[] = {1, 3};
  for (std::size_t attempt = 0;; ++attempt) {
    std::exception_ptr failure;
    try {
      auto call = rt::runBlocking(pool, function, args...);
      if constexpr (std::is_void_v<Result>) {
        co_await std::move(call);
        co_return;
      } else {
        co_return co_await std::move(call);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (attempt == std::size(waits) || !retryable(failure))
      std::rethrow_exception(failure);
    co_await rt::sleep(rt::Clock::monotonic, Seconds::waitDuration(waits[attempt]));
  }
}

}  // namespace

TimerController::TimerController(rt::Executor& executor, rt::Pools pools, Preferences& preferences,
                                 TallyvaneClient client, TimeZoneSource timeZone, QObject* parent)
    : StartTimerSource(parent),
      executor_(&executor),
      mainThread_(executor),
      pools_(std::move(pools)),
      preferences_(&preferences),
      client_(std::move(client)),
      timeZone_(timeZone ? std::move(timeZone) : TimeZoneSource(systemTimeZone)),
      clock_(now()),
      layout_(MenuBarLayout::storedOrStandard(preferences.dataValue(PreferenceKeys::menuBarLayout))),
      showsSeconds_(preferences.boolValue(Settings::menuBarShowsSeconds.key)
                        .value_or(Settings::menuBarShowsSeconds.fallback)),
      seconds_(executor),
      tasks_(executor) {}

TimerController::~TimerController() = default;

Date TimerController::now() const {
  return Date::fromUnix(std::chrono::duration<double>(executor_->now(rt::Clock::wall)).count());
}

// Published state. Each setter notifies every assignment; callers skip equal values where needed.

void TimerController::setTimer(std::optional<RunningTimer> timer) {
  timer_ = std::move(timer);
  Q_EMIT timerChanged();
}

void TimerController::setRecent(std::vector<RecentTimer> recent) {
  recent_ = std::move(recent);
  Q_EMIT recentChanged();
}

void TimerController::setAvailability(Availability availability) {
  availability_ = availability;
  Q_EMIT availabilityChanged();
}

void TimerController::setBusy(bool busy) {
  busy_ = busy;
  Q_EMIT busyChanged();
}

void TimerController::setActionError(std::optional<std::string> text) {
  actionError_ = std::move(text);
  Q_EMIT actionErrorChanged();
}

void TimerController::setClock(Date clock) {
  clock_ = clock;
  Q_EMIT clockChanged();
}

void TimerController::setToday(std::optional<TodayReading> today) {
  today_ = std::move(today);
  Q_EMIT todayChanged();
}

void TimerController::setWorkspaces(std::vector<TallyvaneWorkspaceChoice> workspaces) {
  mainThread_.check();
  workspaces_ = std::move(workspaces);
  Q_EMIT workspacesChanged();
}

void TimerController::setLayout(const MenuBarLayout& layout) {
  mainThread_.check();
  layout_ = layout;
  Q_EMIT layoutChanged();
  preferences_->setData(PreferenceKeys::menuBarLayout, layout_.encoded());
  tick();
}

void TimerController::setShowsSeconds(bool shows) {
  mainThread_.check();
  showsSeconds_ = shows;
  Q_EMIT showsSecondsChanged();
  preferences_->setBool(Settings::menuBarShowsSeconds.key, shows);
  tick();
}

// Connection.

void TimerController::connectSession(const TallyvaneSession& session, const std::string& workspaceID) {
  mainThread_.check();
  if (session_ && *session_ == session && workspaceID_ && *workspaceID_ == workspaceID)
    return;
  const std::optional<RunningTimer> keptTimer = session_ && *session_ == session ? timer_ : std::nullopt;
  const std::optional<Date> keptStart = keptTimer ? timerStart_ : std::nullopt;
  disconnectSession();
  session_ = session;
  workspaceID_ = workspaceID;
  ++connection_;
  Q_EMIT connectionChanged();
  setAvailability(Availability::loading);
  if (keptTimer && keptStart) {
    setTimer(keptTimer);
    timerStart_ = keptStart;
    tick();
  }
  startReading();
}

void TimerController::disconnectSession() {
  mainThread_.check();
  stopReading();
  ticker_.cancel();
  seconds_.run(std::nullopt);
  errorExpiry_.cancel();
  ++revision_;
  session_.reset();
  workspaceID_.reset();
  setTimer(std::nullopt);
  timerStart_.reset();
  setToday(std::nullopt);
  setRecent({});
  setBusy(false);
  setActionError(std::nullopt);
  setAvailability(Availability::disconnected);
  lastSummary_ = Date::distantPast();
  lastRecent_ = Date::distantPast();
  pausedUntil_ = Date::distantPast();
}

void TimerController::stopReading() {
  listener_.cancel();
  listener_ = {};
  poller_.cancel();
  poller_ = {};
  live_ = false;
}

void TimerController::startReading() {
  stopReading();
  if (!session_ || !hidden_.empty())
    return;
  spawnRefresh(true, false);
  listener_ = tasks_.spawn([this]() -> rt::Task<> { co_await listen(); });
  poller_ = tasks_.spawn([this]() -> rt::Task<> {
    for (;;) {
      co_await rt::sleep(rt::Clock::monotonic, Seconds::waitDuration(pollInterval));
      if (!live_)
        co_await refresh(false, false);
      co_await rt::checkCancellation();
    }
  });
}

// Reading.

void TimerController::spawnRefresh(bool everything, bool afterChange) {
  tasks_.spawn(
      [this, everything, afterChange]() -> rt::Task<> { co_await refresh(everything, afterChange); });
}

rt::Task<> TimerController::refresh(bool everything, bool afterChange) {
  mainThread_.check();
  if (reading_) {
    readAgain_ = everything || readAgain_.value_or(false);
    co_return;
  }
  reading_ = true;
  readAgain_.reset();
  // The reads run in a task of their own: stopping the poll or the stream that asked for them
  // must not cancel a read, nor lose the reads folded into it.
  const rt::TaskHandle loop = tasks_.spawn(
      [this, everything, afterChange]() -> rt::Task<> { co_await refreshLoop(everything, afterChange); });
  co_await loop.finished();
}

rt::Task<> TimerController::refreshLoop(bool everything, bool afterChange) {
  struct Reading {
    bool* flag;
    ~Reading() { *flag = false; }
  } const reading{&reading_};
  for (;;) {
    co_await read(everything, afterChange);
    if (!readAgain_)
      co_return;
    everything = *readAgain_;
    afterChange = false;
    readAgain_.reset();
  }
}

void TimerController::refreshIfStale(double secondsSinceRead) {
  mainThread_.check();
  if (now() - lastRefresh_ >= secondsSinceRead)
    spawnRefresh(false, false);
}

rt::Task<std::optional<RunningTimer>> TimerController::fetchActiveTimer(TallyvaneSession session) {
  co_return co_await rt::runBlocking(*pools_.network, &TallyvaneClientTimers::activeTimer, client_, session);
}

rt::Task<std::optional<TodaySummary>> TimerController::fetchSummary(TallyvaneSession session,
                                                                    std::string workspaceID, bool wanted) {
  if (!wanted)
    co_return std::nullopt;
  const std::string zone = timeZone_();
  co_return co_await rt::runBlocking(*pools_.network, &TallyvaneClientTimers::todaySummary, client_, zone,
                                     session, workspaceID);
}

rt::Task<> TimerController::read(bool everything, bool afterChange) {
  if (!session_ || !workspaceID_ || busy_ || availability_ == Availability::reconnect ||
      availability_ == Availability::otherWorkspace)
    co_return;
  if (!afterChange && now() < pausedUntil_)
    co_return;
  const int token = revision_;
  lastRefresh_ = now();
  const bool wantsSummary = everything || now() - lastSummary_ >= summaryInterval;
  const TallyvaneSession session = *session_;
  const std::string workspaceID = *workspaceID_;
  std::exception_ptr failure;
  try {
    rt::Task<std::optional<RunningTimer>> activeRead = fetchActiveTimer(session);
    rt::Task<std::optional<TodaySummary>> summaryRead = fetchSummary(session, workspaceID, wantsSummary);
    auto [active, summary] = co_await rt::whenAll(std::move(activeRead), std::move(summaryRead));
    const Date receivedAt = now();
    if (revision_ != token)
      co_return;
    show(active, receivedAt);
    if (summary) {
      setToday(TodayReading{std::move(*summary), receivedAt});
      lastSummary_ = receivedAt;
    }
    if (availability_ != Availability::ready)
      setAvailability(Availability::ready);
    if (everything || now() - lastRecent_ >= recentInterval) {
      std::vector<RecentTimer> list = co_await rt::runBlocking(
          *pools_.network, &TallyvaneClientTimers::recentTimers, client_, recentLimit, session, workspaceID);
      if (revision_ != token)
        co_return;
      if (list != recent_)
        setRecent(std::move(list));
      lastRecent_ = now();
    }
  } catch (const Cancelled&) {
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && revision_ == token)
    record(failure);
}

void TimerController::show(const std::optional<RunningTimer>& timer, Date receivedAt) {
  if (!timer) {
    if (timer_)
      setTimer(std::nullopt);
    timerStart_.reset();
    tick();
    return;
  }
  if (!timer_ || !showsSame(*timer_, *timer))
    setTimer(timer);
  const Date start = timer->localStart(receivedAt);
  if (timerStart_ && std::abs(start - *timerStart_) <= anchorTolerance)
    return;
  timerStart_ = start;
  setClock(now());
  tick();
}

void TimerController::record(const std::exception_ptr& error) {
  TallyvaneAPIError holder = TallyvaneAPIError::unavailable();
  if (const TallyvaneAPIError* api = apiError(error, holder);
      api && api->kind() == TallyvaneAPIError::Kind::http) {
    const int status = api->status();
    const std::string& code = api->code();
    if (status == 404 && (code == "PROJECT_NOT_FOUND" || code == "TIMER_NOT_FOUND"))
      return;
    if (status == 401 || status == 403 || status == 404) {
      setAvailability(code == "CLIENT_READ_ONLY" || code == "WORKSPACE_NOT_FOUND"
                          ? Availability::otherWorkspace
                          : Availability::reconnect);
      show(std::nullopt, now());
      return;
    }
    if (status == 429) {
      pausedUntil_ = now() + Seconds::clampedWait(std::max(30.0, api->retryAfter().value_or(60.0)));
      return;
    }
    if (status >= 400 && status <= 499)
      return;
  }
  if (availability_ != Availability::offline)
    setAvailability(Availability::offline);
}

// Clocks and strip values.

double TimerController::minuteWait(Date start, Date current) {
  const double elapsed = current - start;
  const double counted = elapsed >= 0 ? elapsed : 0;  // also for a difference that is not a number
  return 60 - std::fmod(counted, 60) + 0.05;
}

void TimerController::tick() {
  ticker_.cancel();
  const auto& running = layout_.running();
  const bool elapsedShown = std::find(running.begin(), running.end(), MenuBarItem::elapsed) != running.end();
  seconds_.run(showsSeconds_ && elapsedShown ? timerStart_ : std::nullopt);
  if (!timerStart_)
    return;
  ticker_ = tasks_.spawn([this, start = *timerStart_]() -> rt::Task<> {
    for (;;) {
      co_await rt::sleep(rt::Clock::monotonic, Seconds::waitDuration(minuteWait(start, now())));
      setClock(now());
    }
  });
}

MenuBarValues TimerController::menuBarValues(Date at) const {
  mainThread_.check();
  const double after = today_ ? at - today_->at : 0;
  MenuBarValues values;
  values.timer = timer_;
  values.elapsedSeconds = timerStart_ ? MenuBarValues::elapsedBetween(*timerStart_, at) : 0;
  values.elsewhere = timerElsewhere();
  if (today_) {
    values.todaySeconds = today_->summary.trackedSecondsAfter(after);
    values.todayMoney = today_->summary.money(after);
    values.profit = today_->summary.showsProfit();
  }
  values.showsSeconds = showsSeconds_;
  return values;
}

std::optional<std::int64_t> TimerController::todaySeconds() const {
  mainThread_.check();
  if (!today_)
    return std::nullopt;
  return today_->summary.trackedSecondsAfter(clock_ - today_->at);
}

std::vector<RecentTimer> TimerController::startAgain() const {
  mainThread_.check();
  if (!timer_)
    return recent_;
  std::vector<RecentTimer> offered;
  std::copy_if(recent_.begin(), recent_.end(), std::back_inserter(offered),
               [this](const RecentTimer& recent) { return !recent.matches(*timer_); });
  return offered;
}

std::optional<TimerWorkspace> TimerController::timerElsewhere() const {
  mainThread_.check();
  if (!timer_)
    return std::nullopt;
  return timer_->workspace(workspaceID_, workspaces_);
}

// Starting and stopping.

int TimerController::begin() {
  setBusy(true);
  setActionError(std::nullopt);
  errorExpiry_.cancel();
  return ++revision_;
}

void TimerController::finish(int token) {
  if (revision_ != token)
    return;
  setBusy(false);
  spawnRefresh(true, true);
}

std::string TimerController::fail(const std::exception_ptr& error, bool starting) {
  record(error);
  std::string text = message(error, starting);
  setActionError(text);
  errorExpiry_ = tasks_.spawn([this, text]() -> rt::Task<> {
    co_await rt::sleep(rt::Clock::monotonic, Seconds::waitDuration(errorLifetime));
    if (actionError_ == text)
      setActionError(std::nullopt);
  });
  return text;
}

std::string TimerController::message(const std::exception_ptr& error, bool starting) {
  const std::string verb = starting ? "start" : "stop";
  TallyvaneAPIError holder = TallyvaneAPIError::unavailable();
  if (const TallyvaneAPIError* api = apiError(error, holder);
      api && api->kind() == TallyvaneAPIError::Kind::http) {
    const int status = api->status();
    const std::string& code = api->code();
    if (status == 401)
      return "Sign in to Tallyvane again to " + verb + " timers.";
    if (status == 403 && code == "CLIENT_READ_ONLY")
      return "This workspace doesn’t track time. Choose another in the Tallyvane window.";
    if (status == 404 && code == "PROJECT_NOT_FOUND")
      return "That project isn’t available to you anymore.";
    if ((status == 404 && code == "TIMER_NOT_FOUND") || (status == 409 && code == "TIMER_VOIDED"))
      return "That timer changed in Tallyvane. Check your timer.";
    if (status == 409)
      return "Your timer changed in Tallyvane. Try again.";
    if (status == 429)
      return "Tallyvane is busy. Try again in a moment.";
  }
  if (isTransportFailure(error))
    return "Couldn’t reach Tallyvane to " + verb + " your timer.";
  return "Couldn’t " + verb + " your timer. Try again.";
}

rt::Task<std::optional<std::optional<RunningTimer>>> TimerController::reconcile(TallyvaneSession session) {
  std::optional<std::optional<RunningTimer>> answer;
  try {
    answer.emplace(co_await fetchActiveTimer(std::move(session)));
  } catch (...) {
    // A failed reconciliation read counts as no answer; the action's own failure is reported.
  }
  co_return answer;
}

rt::Task<std::optional<std::string>> TimerController::start(std::string projectId, std::string projectName,
                                                            std::string clientId, std::string clientName,
                                                            bool billable, std::optional<std::string> note) {
  mainThread_.check();
  if (busy_ || !session_ || !workspaceID_)
    co_return std::string(stillSaving);
  const std::string key = Uuid::random().string();
  const std::optional<RunningTimer> previous = timer_;
  const std::optional<Date> previousStart = timerStart_;
  const TallyvaneSession session = *session_;
  const std::string workspaceID = *workspaceID_;
  const int token = begin();

  const Date started = now();
  setTimer(RunningTimer{key, clientId, clientName, projectId, projectName, std::nullopt, billable, note,
                        started, 0, workspaceID, std::nullopt});
  timerStart_ = started;
  setClock(started);
  tick();

  std::exception_ptr failure;
  std::optional<RunningTimer> answer;
  try {
    auto attempt = attempts(*pools_.network, &TallyvaneClientTimers::startTimer, client_, projectId, billable,
                            note, key, session, workspaceID);
    answer = co_await std::move(attempt);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    if (revision_ == token)
      show(answer, now());
    finish(token);
    co_return std::nullopt;
  }
  if (revision_ != token)
    co_return std::nullopt;
  const std::optional<std::optional<RunningTimer>> active = co_await reconcile(session);
  if (active && *active && (!previous || (*active)->id != previous->id) &&
      Text::lowercased((*active)->projectId) == Text::lowercased(projectId)) {
    show(**active, now());
    finish(token);
    co_return std::nullopt;
  }
  setTimer(previous);
  timerStart_ = previousStart;
  tick();
  std::string text = fail(failure, true);
  finish(token);
  co_return text;
}

void TimerController::start(const RecentTimer& recent) {
  mainThread_.check();
  tasks_.spawn([this, recent]() -> rt::Task<> {
    (void)co_await start(recent.projectId, recent.projectName, recent.clientId, recent.clientName,
                         recent.billable, recent.note);
  });
}

void TimerController::stop() {
  mainThread_.check();
  if (!timer_ || busy_ || !session_)
    return;
  const std::optional<std::string> workspace = timer_->workspaceId ? timer_->workspaceId : workspaceID_;
  if (!workspace)
    return;
  std::string key = Uuid::random().string();
  RunningTimer stopped = *timer_;
  const std::optional<Date> previousStart = timerStart_;
  const int token = begin();
  show(std::nullopt, now());
  tasks_.spawn([this, stopped = std::move(stopped), previousStart, workspace = *workspace,
                key = std::move(key), session = *session_, token]() -> rt::Task<> {
    co_await stopTask(stopped, previousStart, workspace, key, session, token);
  });
}

rt::Task<> TimerController::stopTask(RunningTimer stopped, std::optional<Date> previousStart,
                                     std::string workspace, std::string key, TallyvaneSession session,
                                     int token) {
  std::exception_ptr failure;
  try {
    auto attempt = attempts(*pools_.network, &TallyvaneClientTimers::stopTimer, client_, stopped.id, key,
                            session, workspace);
    co_await std::move(attempt);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    finish(token);
    co_return;
  }
  if (revision_ != token)
    co_return;
  const std::optional<std::optional<RunningTimer>> active = co_await reconcile(session);
  if (active && (!*active || (*active)->id != stopped.id)) {
    show(*active, now());
    finish(token);
    co_return;
  }
  setTimer(stopped);
  timerStart_ = previousStart;
  tick();
  fail(failure, false);
  finish(token);
}

rt::Task<std::vector<ClientChoice>> TimerController::clients() {
  mainThread_.check();
  if (!session_ || !workspaceID_)
    throw TallyvaneAPIError::missingToken();
  co_return co_await rt::runBlocking(*pools_.network, &TallyvaneClientTimers::clients, client_, *session_,
                                     *workspaceID_);
}

rt::Task<std::vector<ProjectChoice>> TimerController::projects(std::string clientID) {
  mainThread_.check();
  if (!session_ || !workspaceID_)
    throw TallyvaneAPIError::missingToken();
  co_return co_await rt::runBlocking(*pools_.network, &TallyvaneClientTimers::projects, client_, clientID,
                                     *session_, *workspaceID_);
}

}  // namespace tallyvane
