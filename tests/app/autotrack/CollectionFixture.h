#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AutoTrackFixture.h"
#include "app/capture/CaptureFailure.h"
#include "app/runtime/RunBlocking.h"
#include "foundation/FileError.h"
#include "support/app/FakeSystemEvents.h"
#include "support/app/ManualPool.h"

namespace tallyvane {

namespace testing {

// A store whose writes can fail and that logs them.
class LoggingStore final : public ActivityStore {
 public:
  using ActivityStore::ActivityStore;

  void save(const Observation& observation) override {
    note("save " + observation.application);
    waitWhile(savesHeld_);
    if (failSave)
      throw FileError(FileError::Code::fileWriteOutOfSpace, root());
    ActivityStore::save(observation);
  }
  Observation insertCapture(const Observation& observation, std::optional<std::string_view> jpeg) override {
    note("insert " + observation.application);
    waitWhile(insertsHeld_);
    if (failInsert)
      throw FileError(FileError::Code::fileWriteOutOfSpace, root());
    return ActivityStore::insertCapture(observation, jpeg);
  }
  bool updateProcessing(const Observation& incoming) override {
    ++processingUpdates;
    return ActivityStore::updateProcessing(incoming);
  }
  std::vector<std::string> log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  // The stored record of `id`, when there is one.
  std::optional<Observation> record(const Uuid& id) {
    for (const Observation& observation : observations()) {
      if (observation.id == id)
        return observation;
    }
    return std::nullopt;
  }

  std::atomic<bool> failSave = false;
  std::atomic<bool> failInsert = false;
  // Classification outcomes written into records after they were saved.
  std::atomic<int> processingUpdates = 0;
  // From now on saves (inserts) wait on the store's thread, after they were logged, until release().
  void holdSaves() { setHeld(savesHeld_, true); }
  void holdInserts() { setHeld(insertsHeld_, true); }
  void release() {
    setHeld(savesHeld_, false);
    setHeld(insertsHeld_, false);
  }

 private:
  void setHeld(bool& which, bool held) {
    {
      std::lock_guard lock(mutex_);
      which = held;
    }
    released_.notify_all();
  }
  void waitWhile(const bool& held) {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&held] { return !held; });
  }
  void note(std::string line) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(line));
  }
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool savesHeld_ = false;
  bool insertsHeld_ = false;
  std::vector<std::string> log_;
};

// A screen capture whose answer can be held on a manual pool and can fail in every way.
struct FakeScreenProbe {
  bool holdCaptures = false;
  // What the next captures throw; none captures the front window.
  std::exception_ptr failure;
  std::vector<rt::TimePoint> captureTimes;
  testing::ManualPool pool;
};

// A connected controller with its store open, set up and allowed to read the screen.
class CollectionTest : public AutoTrackTest {
 public:
  CollectionTest() {
    desktop.front = "org.gnome.texteditor";
    desktop.idleSeconds = 5;
    desktop.captureScreen = [this](bool retainImage) { return capture(retainImage); };
    // The session in front is the one the system events report; this is told before the
    // controller, which connects later.
    desktop.session = events.sessionIsAvailable();
    QObject::connect(&events, &SystemEvents::sessionAvailabilityChanged, &events,
                     [this](bool available) { desktop.session = available; });
  }

  ActivityControllerDependencies dependencies() {
    ActivityControllerDependencies deps = AutoTrackTest::dependencies();
    deps.systemEvents = &events;
    deps.makeStore = [this](const std::filesystem::path& path) {
      auto made = std::make_shared<LoggingStore>(path);
      store = made.get();
      return made;
    };
    deps.ownIdentity = "app.tallyvane.activity";
    return deps;
  }

  rt::Task<CapturedScreen> capture(bool retainImage) {
    screen.captureTimes.push_back(executor.now(rt::Clock::continuous));
    std::exception_ptr failure = screen.failure;
    const std::string front = desktop.front;
    const auto answer = [failure, front, retainImage](std::stop_token) {
      if (failure)
        std::rethrow_exception(failure);
      return CapturedScreen{"Text Editor", front, "notes.txt", "hello world",
                            retainImage ? std::optional<std::string>("jpeg") : std::nullopt};
    };
    if (screen.holdCaptures)
      co_return co_await rt::runBlocking(screen.pool, answer);
    co_return answer(std::stop_token());
  }

  // Connected with a stored workspace, set up, with the loop started; the first tick and the
  // start-up work have ended, and both loops sleep.
  ActivityController& makeCollecting() {
    credentials.saveSession(ada, origin);
    storeWorkspaceKey("ws-a");
    controller = std::make_unique<ActivityController>(dependencies());
    settleRestore();
    ActivityControllerAccess::makeReady(*controller);
    controller->start();
    settleTick();
    settleTasks();
    return *controller;
  }

  // Runs until no tick is in flight and the posted work is done.
  void settleTick() {
    settle([this] {
      return executor.postedCount() == 0 && !ActivityControllerAccess::tickInFlight(*controller);
    });
  }
  // Runs one tick to its end (the loop's own ticks wait 15 s on the continuous clock).
  void tickNow() {
    run([this] { return controller->tick(); });
    settleTick();
  }
  // The open observation's stored record.
  std::optional<Observation> storedPending() {
    const auto& pending = ActivityControllerAccess::pendingObservation(*controller);
    return pending ? store->record(pending->id) : std::nullopt;
  }

  FakeSystemEvents events;
  FakeScreenProbe screen;
  LoggingStore* store = nullptr;
};

}  // namespace testing
}  // namespace tallyvane
