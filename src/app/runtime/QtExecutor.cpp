#include "app/runtime/QtExecutor.h"

#include <sys/timerfd.h>
#include <unistd.h>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <system_error>

namespace tallyvane::rt {

namespace {

using namespace std::chrono_literals;

// Without wall deadlines the wall timerfd still waits this far ahead, so clock changes are heard.
constexpr Duration idleWallHorizon = std::chrono::hours(24 * 365);

clockid_t systemClock(Clock clock) {
  switch (clock) {
    case Clock::wall:
      return CLOCK_REALTIME;
    case Clock::monotonic:
      return CLOCK_MONOTONIC;
    case Clock::continuous:
      return CLOCK_BOOTTIME;
  }
  return CLOCK_MONOTONIC;
}

timespec toTimespec(TimePoint point) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(point);
  timespec result{};
  result.tv_sec = static_cast<time_t>(seconds.count());
  result.tv_nsec = static_cast<long>((point - seconds).count());
  // Zero would disarm the timer: an instant in the past fires at once all the same.
  if (result.tv_sec <= 0 && result.tv_nsec <= 0)
    result.tv_nsec = 1;
  return result;
}

}  // namespace

struct QtExecutor::Impl {
  struct Timer {
    Clock clock;
    TimePoint deadline;
    Work work;
  };

  // A timerfd watched by the event loop, for the continuous and the wall clock.
  struct TimerFd {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
  };

  QtExecutor* owner;
  std::map<TimerId, Timer> timers;
  TimerId nextId = 1;
  QTimer monotonic;
  TimerFd continuous;
  TimerFd wall;

  explicit Impl(QtExecutor* anOwner) : owner(anOwner) {
    monotonic.setSingleShot(true);
    monotonic.setTimerType(Qt::PreciseTimer);
    QObject::connect(&monotonic, &QTimer::timeout, owner, [this] { fire(Clock::monotonic); });
    open(continuous, Clock::continuous);
    open(wall, Clock::wall);
    arm(Clock::wall);
  }

  ~Impl() {
    for (TimerFd* timer : {&continuous, &wall}) {
      timer->notifier.reset();
      if (timer->fd >= 0)
        ::close(timer->fd);
    }
  }

  void open(TimerFd& timer, Clock clock) {
    timer.fd = timerfd_create(systemClock(clock), TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer.fd < 0)
      throw std::system_error(errno, std::generic_category(), "timerfd_create");
    timer.notifier = std::make_unique<QSocketNotifier>(timer.fd, QSocketNotifier::Read);
    QObject::connect(timer.notifier.get(), &QSocketNotifier::activated, owner,
                     [this, clock, fd = timer.fd] { expired(clock, fd); });
  }

  std::optional<TimePoint> earliest(Clock clock) const {
    std::optional<TimePoint> result;
    for (const auto& [id, timer] : timers) {
      if (timer.clock == clock && (!result || timer.deadline < *result))
        result = timer.deadline;
    }
    return result;
  }

  void arm(Clock clock) {
    const std::optional<TimePoint> deadline = earliest(clock);
    if (clock == Clock::monotonic) {
      if (!deadline) {
        monotonic.stop();
        return;
      }
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - systemNow(clock));
      const auto interval = std::clamp<std::int64_t>(left.count(), 0, std::numeric_limits<int>::max());
      monotonic.start(static_cast<int>(interval));
      return;
    }
    itimerspec spec{};
    int flags = TFD_TIMER_ABSTIME;
    if (clock == Clock::wall) {
      flags |= TFD_TIMER_CANCEL_ON_SET;
      spec.it_value = toTimespec(deadline.value_or(systemNow(clock) + idleWallHorizon));
    } else if (deadline) {
      spec.it_value = toTimespec(*deadline);
    }
    timerfd_settime(clock == Clock::wall ? wall.fd : continuous.fd, flags, &spec, nullptr);
  }

  void expired(Clock clock, int fd) {
    std::uint64_t expirations = 0;
    const ssize_t read = ::read(fd, &expirations, sizeof expirations);
    const bool clockSet = read < 0 && errno == ECANCELED;
    fire(clock);
    if (clockSet) {
      Q_EMIT owner->wallClockChanged();
      owner->notifyWallClockChanged();
    }
  }

  // Runs the clock's due work in deadline order, then re-arms the clock's timer.
  void fire(Clock clock) {
    for (;;) {
      const TimePoint now = systemNow(clock);
      auto due = timers.end();
      for (auto it = timers.begin(); it != timers.end(); ++it) {
        const Timer& timer = it->second;
        if (timer.clock != clock || timer.deadline > now)
          continue;
        if (due == timers.end() || timer.deadline < due->second.deadline)
          due = it;
      }
      if (due == timers.end())
        break;
      Work work = std::move(due->second.work);
      timers.erase(due);
      work();
    }
    arm(clock);
  }
};

QtExecutor::QtExecutor(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>(this)) {}

QtExecutor::~QtExecutor() = default;

void QtExecutor::post(Work work) {
  QMetaObject::invokeMethod(
      this, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

Executor::TimerId QtExecutor::postAt(Clock clock, TimePoint deadline, Work work) {
  ownThread_.check();
  const TimerId id = impl_->nextId++;
  const std::optional<TimePoint> before = impl_->earliest(clock);
  impl_->timers.emplace(id, Impl::Timer{clock, deadline, std::move(work)});
  if (!before || deadline < *before)
    impl_->arm(clock);
  return id;
}

void QtExecutor::cancel(TimerId id) {
  ownThread_.check();
  const auto it = impl_->timers.find(id);
  if (it == impl_->timers.end())
    return;
  const Clock clock = it->second.clock;
  impl_->timers.erase(it);
  impl_->arm(clock);
}

TimePoint QtExecutor::now(Clock clock) const {
  return systemNow(clock);
}

bool QtExecutor::runsOnCurrentThread() const {
  return QThread::currentThread() == thread();
}

TimePoint QtExecutor::systemNow(Clock clock) {
  timespec reading{};
  clock_gettime(systemClock(clock), &reading);
  return std::chrono::seconds(reading.tv_sec) + std::chrono::nanoseconds(reading.tv_nsec);
}

}  // namespace tallyvane::rt
