#include <utility>

#include "app/autotrack/ActivityController.h"
#include "app/system/SystemEvents.h"
#include "evidence/CaptureInterval.h"
#include "foundation/Calendar.h"
#include "foundation/Cancelled.h"

namespace tallyvane {

// Pauses for sleep, lock and the session, and the ordered shutdown.

void ActivityController::observeLifecycle() {
  mainThread_.check();
  SystemEvents* events = deps_.systemEvents;
  if (events == nullptr)
    return;
  const auto observe = [this, events](auto signal, std::function<void()> work) {
    lifecycleTokens_.push_back(connect(events, signal, this, [this, work] { deliver(work); }));
  };
  lifecycleTokens_.push_back(connect(events, &SystemEvents::applicationActivated, this, [this] {
    tasks_.spawn([this]() -> rt::Task<> { co_await foregroundChanged(); });
  }));
  // The sleep waits for its pause to be saved: the deferral is held until then.
  lifecycleTokens_.push_back(connect(events, &SystemEvents::willSleep, this, [this](SleepDeferral deferral) {
    deliver([this, deferral] { suspend("sleep", deferral); });
  }));
  observe(&SystemEvents::sessionDidResignActive, [this] { suspend("session"); });
  observe(&SystemEvents::screensDidSleep, [this] { suspend("display"); });
  observe(&SystemEvents::didWake, [this] { resume("sleep"); });
  observe(&SystemEvents::sessionDidBecomeActive, [this] { resume("session"); });
  observe(&SystemEvents::screensDidWake, [this] { resume("display"); });
  observe(&SystemEvents::screenLocked, [this] { suspend("lock"); });
  observe(&SystemEvents::screenUnlocked, [this] { resume("lock"); });
  observe(&SystemEvents::screensaverDidStart, [this] { suspend("screensaver"); });
  observe(&SystemEvents::screensaverDidStop, [this] { resume("screensaver"); });
}

void ActivityController::deliver(std::function<void()> work) {
  tasks_.spawn([work = std::move(work)]() -> rt::Task<> {
    work();
    co_return;
  });
}

rt::Task<> ActivityController::foregroundChanged() {
  ++generation_;
  std::optional<Observation> closed = CaptureInterval::closed(pending_, now());
  pending_.reset();
  co_await persist(std::move(closed), store_, connectionVersion_);
  co_await tick();
}

void ActivityController::suspend(const std::string& reason) {
  suspend(reason, SleepDeferral());
}

void ActivityController::suspend(const std::string& reason, SleepDeferral deferral) {
  mainThread_.check();
  suspensionReasons_.insert(reason);
  captureScheduler_.cancelQueuedCapture();
  ++generation_;
  std::optional<Observation> closed = CaptureInterval::closed(pending_, now());
  pending_.reset();
  tasks_.spawn([this, closed = std::move(closed), store = store_, connection = connectionVersion_,
                deferral = std::move(deferral)]() mutable -> rt::Task<> {
    co_await persist(std::move(closed), std::move(store), connection);
    deferral.done();
  });
  if (recording_)
    publish(status_, std::string(pausedStatus), &ActivityController::statusChanged);
}

void ActivityController::resume(const std::string& reason) {
  mainThread_.check();
  suspensionReasons_.erase(reason);
  refreshContextIfNeeded(true);
  tasks_.spawn([this]() -> rt::Task<> {
    co_await refreshPermission();
    co_await tick();
  });
}

rt::Task<> ActivityController::shutdown() {
  mainThread_.check();
  shuttingDown_ = true;
  publish(recording_, false, &ActivityController::recordingChanged);
  captureScheduler_.cancelQueuedCapture();
  ++generation_;
  for (const rt::TaskHandle* task : {&loop_, &workerWakeup_, &restore_})
    task->cancel();
  classifier_.cancel();
  contextRefresh_.cancel();
  summaryWorker_.cancel();
  sync_.cancel();
  // A summary being written is let finish its write before the last observation is saved.
  if (!summaryWorker_.running().done())
    co_await summaryWorker_.finished();
  std::optional<Observation> closed = CaptureInterval::closed(pending_, now());
  pending_.reset();
  co_await persist(std::move(closed), store_, connectionVersion_);
  if (Store store = store_)
    co_await closeEpisodes(store);
}

}  // namespace tallyvane
