#include "app/timers/SecondsClock.h"

#include <chrono>
#include <cmath>

#include "app/runtime/Sleep.h"
#include "foundation/Seconds.h"

namespace tallyvane {

SecondsClock::SecondsClock(rt::Executor& executor, QObject* parent)
    : QObject(parent), executor_(&executor), mainThread_(executor), now_(currentDate()), tasks_(executor) {}

Date SecondsClock::currentDate() const {
  return Date::fromUnix(std::chrono::duration<double>(executor_->now(rt::Clock::wall)).count());
}

void SecondsClock::setNow(Date value) {
  now_ = value;
  Q_EMIT nowChanged();
}

double SecondsClock::secondWait(Date from, Date current) {
  const double elapsed = current - from;
  const double counted = elapsed >= 0 ? elapsed : 0;  // also for a difference that is not a number
  return 1 - (counted - std::floor(counted)) + 0.02;
}

void SecondsClock::run(std::optional<Date> from) {
  mainThread_.check();
  ticker_.cancel();
  ticker_ = {};
  if (!from)
    return;
  setNow(currentDate());
  ticker_ = tasks_.spawn([this, start = *from]() -> rt::Task<> {
    for (;;) {
      co_await rt::sleep(rt::Clock::monotonic, Seconds::waitDuration(secondWait(start, currentDate())));
      setNow(currentDate());
    }
  });
}

}  // namespace tallyvane
