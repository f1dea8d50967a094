#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/runtime/Executor.h"
#include "app/runtime/Pools.h"
#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"
#include "app/runtime/ThreadChecker.h"
#include "app/system/Preferences.h"
#include "app/timers/SecondsClock.h"
#include "app/timers/StartTimerSource.h"
#include "foundation/Date.h"
#include "service/TallyvaneClient.h"
#include "service/TallyvaneSession.h"
#include "service/TallyvaneWorkspaceChoice.h"
#include "strip/MenuBarLayout.h"
#include "strip/MenuBarValues.h"
#include "timers/ClientChoice.h"
#include "timers/ProjectChoice.h"
#include "timers/RecentTimer.h"
#include "timers/RunningTimer.h"
#include "timers/TimerWorkspace.h"
#include "timers/TodaySummary.h"

namespace tallyvane {

// Today's summary as last read, with the moment it arrived.
struct TodayReading {
  TodaySummary summary;
  Date at;

  bool operator==(const TodayReading&) const = default;
};

// Mirrors the signed-in user's running timer on the service, with today's totals and the recent
// timers, for the strip, the menus and the timer windows. Reads one at a time (requests made during
// a read fold into one more), follows the service's event stream, polls while the stream is down,
// and starts and stops timers optimistically. Every published property notifies each assignment,
// also of an equal value, except where a setter says it skips equal values. Main thread only.
class TimerController : public StartTimerSource {
  Q_OBJECT
  Q_PROPERTY(std::optional<tallyvane::RunningTimer> timer READ timer NOTIFY timerChanged)
  Q_PROPERTY(std::vector<tallyvane::RecentTimer> recent READ recent NOTIFY recentChanged)
  Q_PROPERTY(
      tallyvane::TimerController::Availability availability READ availability NOTIFY availabilityChanged)
  Q_PROPERTY(int connection READ connection NOTIFY connectionChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(std::optional<std::string> actionError READ actionError NOTIFY actionErrorChanged)
  Q_PROPERTY(tallyvane::Date clock READ clock NOTIFY clockChanged)
  Q_PROPERTY(std::optional<tallyvane::TodayReading> today READ today NOTIFY todayChanged)
  Q_PROPERTY(tallyvane::MenuBarLayout layout READ layout WRITE setLayout NOTIFY layoutChanged)
  Q_PROPERTY(bool showsSeconds READ showsSeconds WRITE setShowsSeconds NOTIFY showsSecondsChanged)
  Q_PROPERTY(std::vector<tallyvane::TallyvaneWorkspaceChoice> workspaces READ workspaces WRITE setWorkspaces
                 NOTIFY workspacesChanged)

 public:
  enum class Availability { disconnected, loading, ready, offline, reconnect, otherWorkspace };
  Q_ENUM(Availability)

  // The IANA name of the system's current time zone, asked before every read of today's summary.
  using TimeZoneSource = std::function<std::string()>;

  // Every collaborator comes in here: the main thread's executor (also the controller's clocks),
  // the pools whose network pool runs the service calls, the preferences that hold the strip's
  // settings, the service client, and where the time zone comes from (the system's by default).
  TimerController(rt::Executor& executor, rt::Pools pools, Preferences& preferences, TallyvaneClient client,
                  TimeZoneSource timeZone = {}, QObject* parent = nullptr);
  ~TimerController() override;
  TimerController(const TimerController&) = delete;
  TimerController& operator=(const TimerController&) = delete;

  const std::optional<RunningTimer>& timer() const override { return timer_; }
  const std::vector<RecentTimer>& recent() const override { return recent_; }
  Availability availability() const { return availability_; }
  int connection() const override { return connection_; }
  bool busy() const override { return busy_; }
  const std::optional<std::string>& actionError() const { return actionError_; }
  Date clock() const { return clock_; }
  // Where the shown timer started on the local clock; none without a timer.
  const std::optional<Date>& timerStart() const { return timerStart_; }
  const std::optional<TodayReading>& today() const { return today_; }
  const MenuBarLayout& layout() const { return layout_; }
  bool showsSeconds() const { return showsSeconds_; }
  const std::vector<TallyvaneWorkspaceChoice>& workspaces() const override { return workspaces_; }
  SecondsClock& seconds() { return seconds_; }
  const std::optional<std::string>& workspaceID() const override { return workspaceID_; }

  // Each stores the value in the preferences and restarts the clocks, also for an equal value.
  void setLayout(const MenuBarLayout& layout);
  void setShowsSeconds(bool shows);
  void setWorkspaces(std::vector<TallyvaneWorkspaceChoice> workspaces);

  // Connects to a session and workspace; nothing happens when both are the current ones. Under the
  // same session the shown timer stays, counting from the same start, until the first read.
  void connectSession(const TallyvaneSession& session, const std::string& workspaceID);
  void disconnectSession();

  // Reads the service, or folds into the read under way (then returns at once): any number of
  // requests during a read make one more read, full when any asked for it. `afterChange` lets the
  // read through a pause that the service asked for.
  rt::Task<> refresh(bool everything, bool afterChange);
  // A partial read when the last read began at least `seconds` ago.
  void refreshIfStale(double seconds);

  // Starts a timer at once on the strip and then on the service; none when it started (or its
  // outcome no longer matters), else the user's text of the failure.
  rt::Task<std::optional<std::string>> start(std::string projectId, std::string projectName,
                                             std::string clientId, std::string clientName, bool billable,
                                             std::optional<std::string> note) override;
  // Starts a recent timer again; a failure reaches the user through `actionError`.
  void start(const RecentTimer& recent);
  // Stops the shown timer at once on the strip and then on the service.
  void stop();
  // The workspace's clients and one client's projects; `missingToken` without a connection.
  rt::Task<std::vector<ClientChoice>> clients() override;
  rt::Task<std::vector<ProjectChoice>> projects(std::string clientID) override;

  // What the strip draws at `at`.
  MenuBarValues menuBarValues(Date at) const;
  // Today's tracked seconds as of `clock`.
  std::optional<std::int64_t> todaySeconds() const;
  // The recent timers offered for starting again: those that do not match the running timer.
  std::vector<RecentTimer> startAgain() const;
  // The workspace of a timer that runs outside the connected one.
  std::optional<TimerWorkspace> timerElsewhere() const override;

  // The wait from `current` to 50 ms after the next whole minute counted from `start`.
  static double minuteWait(Date start, Date current);

 public Q_SLOTS:
  // Entry points of the system's events; each runs its work on the next turn of the main thread.
  void menuDidBeginTracking();
  void willSleep();
  void didWake();
  void screensDidSleep();
  void screensDidWake();
  void sessionDidResignActive();
  void sessionDidBecomeActive();
  void dayChanged();
  void timeZoneChanged();
  void systemClockChanged();
  void networkPathChanged(bool usable);
  // The last network path reported (usable until told otherwise).
  bool networkUsable() const { return networkUsable_; }

 Q_SIGNALS:
  void availabilityChanged();
  void actionErrorChanged();
  void clockChanged();
  void todayChanged();
  void layoutChanged();
  void showsSecondsChanged();

 private:
  enum class Hidden { asleep, screensAsleep, sessionInactive };
  using ReadResult = std::pair<std::optional<RunningTimer>, std::optional<TodaySummary>>;

  Date now() const;

  void setTimer(std::optional<RunningTimer> timer);
  void setRecent(std::vector<RecentTimer> recent);
  void setAvailability(Availability availability);
  void setBusy(bool busy);
  void setActionError(std::optional<std::string> text);
  void setClock(Date clock);
  void setToday(std::optional<TodayReading> today);

  void startReading();
  void stopReading();
  rt::Task<> refreshLoop(bool everything, bool afterChange);
  rt::Task<> read(bool everything, bool afterChange);
  void spawnRefresh(bool everything, bool afterChange);
  void show(const std::optional<RunningTimer>& timer, Date receivedAt);
  void record(const std::exception_ptr& error);
  void tick();

  rt::Task<std::optional<RunningTimer>> fetchActiveTimer(TallyvaneSession session);
  rt::Task<std::optional<TodaySummary>> fetchSummary(TallyvaneSession session, std::string workspaceID,
                                                     bool wanted);

  int begin();
  void finish(int token);
  std::string fail(const std::exception_ptr& error, bool starting);
  static std::string message(const std::exception_ptr& error, bool starting);
  rt::Task<std::optional<std::optional<RunningTimer>>> reconcile(TallyvaneSession session);
  rt::Task<> stopTask(RunningTimer stopped, std::optional<Date> previousStart, std::string workspace,
                      std::string key, TallyvaneSession session, int token);

  rt::Task<> listen();
  void addHidden(Hidden reason);
  void removeHidden(Hidden reason);
  void spawnHandler(std::function<void()> handler);

  rt::Executor* executor_;
  // The main thread: the executor's, where every public member is called.
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  rt::Pools pools_;
  Preferences* preferences_;
  TallyvaneClient client_;
  TimeZoneSource timeZone_;

  std::optional<RunningTimer> timer_;
  std::vector<RecentTimer> recent_;
  Availability availability_ = Availability::disconnected;
  int connection_ = 0;
  bool busy_ = false;
  std::optional<std::string> actionError_;
  Date clock_;
  std::optional<TodayReading> today_;
  MenuBarLayout layout_;
  bool showsSeconds_ = false;
  std::vector<TallyvaneWorkspaceChoice> workspaces_;
  SecondsClock seconds_;
  std::optional<TallyvaneSession> session_;
  std::optional<std::string> workspaceID_;
  std::optional<Date> timerStart_;
  int revision_ = 0;
  bool live_ = false;
  bool reading_ = false;
  std::optional<bool> readAgain_;
  Date lastRefresh_ = Date::distantPast();
  Date lastSummary_ = Date::distantPast();
  Date lastRecent_ = Date::distantPast();
  Date pausedUntil_ = Date::distantPast();
  std::set<Hidden> hidden_;
  bool networkUsable_ = true;

  // Declared last: destroyed first, so no task outlives the state it uses.
  rt::TaskScope tasks_;
  rt::TaskHandle listener_;
  rt::TaskHandle poller_;
  rt::TaskHandle ticker_;
  rt::TaskHandle errorExpiry_;
};

}  // namespace tallyvane
