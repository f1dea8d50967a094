// The timer controller's event stream and the system events that pause and resume its reading.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "activity/TallyvaneAPIError.h"
#include "app/runtime/Channel.h"
#include "app/runtime/Sleep.h"
#include "app/timers/TimerController.h"
#include "foundation/Cancelled.h"
#include "foundation/Seconds.h"
#include "timers/TallyvaneClientTimers.h"

namespace tallyvane {

namespace {

constexpr double maximumBackoff = 60;
constexpr double liveReconnectDelay = 1;

double backoff(int attempt) {
  return std::min(std::ldexp(1.0, attempt), maximumBackoff);
}

// The wait after a connection that failed before the stream said it was ready.
double failureDelay(const std::exception_ptr& error, int attempt) {
  try {
    std::rethrow_exception(error);
  } catch (const TallyvaneAPIError& api) {
    if (api.kind() == TallyvaneAPIError::Kind::http) {
      switch (api.status()) {
        case 404:
          return 300;
        case 429: {
          const double retryAfter = api.retryAfter().value_or(0);
          return retryAfter >= 60 ? retryAfter : 60;
        }
        case 401:
        case 403:
          return 60;
        default:
          break;
      }
    }
  } catch (...) {
  }
  return backoff(attempt);
}

}  // namespace

rt::Task<> TimerController::listen() {
  int attempt = 0;
  for (;;) {
    co_await rt::checkCancellation();
    if (!session_ || availability_ == Availability::reconnect ||
        availability_ == Availability::otherWorkspace)
      co_return;
    bool connectedOnce = false;
    std::exception_ptr failure;
    {
      // The stream is read on a thread of its own (a connection may stay open for minutes, so it
      // must not hold a pool thread); its events come back to this task through the channel.
      rt::Channel<TimeChange> changes;
      changes.startReader(
          [client = client_, session = *session_](rt::ChannelWriter<TimeChange> out, std::stop_token stop) {
            TimeChangeStream stream = TallyvaneClientTimers::timeChanges(client, session, stop);
            while (const std::optional<TimeChange> change = stream.next(stop)) {
              if (!out.push(*change))
                return;
            }
          });
      try {
        while (const std::optional<TimeChange> change = co_await changes.next()) {
          if (*change == TimeChange::ready) {
            live_ = true;
            attempt = 0;
            connectedOnce = true;
          }
          spawnRefresh(true, false);
        }
      } catch (const Cancelled&) {
        co_return;
      } catch (...) {
        failure = std::current_exception();
      }
    }
    live_ = false;
    double delay = liveReconnectDelay;
    if (!connectedOnce) {
      ++attempt;
      delay = failure ? failureDelay(failure, attempt) : backoff(attempt);
    }
    co_await rt::sleep(rt::Clock::monotonic, Seconds::waitDuration(delay));
  }
}

void TimerController::addHidden(Hidden reason) {
  hidden_.insert(reason);
  stopReading();
}

void TimerController::removeHidden(Hidden reason) {
  hidden_.erase(reason);
  startReading();
}

void TimerController::spawnHandler(std::function<void()> handler) {
  tasks_.spawn([handler = std::move(handler)]() -> rt::Task<> {
    handler();
    co_return;
  });
}

void TimerController::menuDidBeginTracking() {
  mainThread_.check();
  spawnHandler([this] { refreshIfStale(15); });
}

void TimerController::willSleep() {
  mainThread_.check();
  spawnHandler([this] { addHidden(Hidden::asleep); });
}

void TimerController::didWake() {
  mainThread_.check();
  spawnHandler([this] { removeHidden(Hidden::asleep); });
}

void TimerController::screensDidSleep() {
  mainThread_.check();
  spawnHandler([this] { addHidden(Hidden::screensAsleep); });
}

void TimerController::screensDidWake() {
  mainThread_.check();
  spawnHandler([this] { removeHidden(Hidden::screensAsleep); });
}

void TimerController::sessionDidResignActive() {
  mainThread_.check();
  spawnHandler([this] { addHidden(Hidden::sessionInactive); });
}

void TimerController::sessionDidBecomeActive() {
  mainThread_.check();
  spawnHandler([this] { removeHidden(Hidden::sessionInactive); });
}

void TimerController::dayChanged() {
  mainThread_.check();
  spawnHandler([this] { spawnRefresh(true, false); });
}

void TimerController::timeZoneChanged() {
  mainThread_.check();
  spawnHandler([this] { spawnRefresh(true, false); });
}

void TimerController::systemClockChanged() {
  mainThread_.check();
  spawnHandler([this] { spawnRefresh(true, false); });
}

void TimerController::networkPathChanged(bool usable) {
  mainThread_.check();
  spawnHandler([this, usable] {
    if (usable && !networkUsable_ && !live_)
      startReading();
    networkUsable_ = usable;
  });
}

}  // namespace tallyvane
