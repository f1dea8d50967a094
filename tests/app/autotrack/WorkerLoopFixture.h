#pragma once

#include <chrono>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "AutoTrackFixture.h"
#include "app/capture/CaptureFailure.h"
#include "app/runtime/Sleep.h"
#include "app/runtime/Task.h"

namespace tallyvane::testing {

// The Auto Track controller with a scripted screen access check, counted preflights and a session
// that can be locked, all on the fixture's desktop.
class WorkerLoopFixture : public AutoTrackTest {
 public:
  WorkerLoopFixture() {
    desktop.accessCheck = [this]() -> rt::Task<> {
      ++validations;
      if (holdValidation)
        co_await rt::sleep(rt::Clock::monotonic, std::chrono::seconds(60));
      if (!outcomes.empty()) {
        const std::exception_ptr outcome = outcomes.front();
        outcomes.pop_front();
        if (outcome)
          std::rethrow_exception(outcome);
      }
      co_return;
    };
  }

  ActivityControllerDependencies workerDependencies() { return dependencies(); }

  // Built, with its start-up work done (so that work cannot interleave with a connect's steps)
  // and the worker loop asleep.
  ActivityController& makeWorker() {
    controller = std::make_unique<ActivityController>(workerDependencies());
    settleTasks();
    return *controller;
  }

  // Signs Ada in to alpha; the access check that follows uses the next scripted outcome.
  void connectAda() {
    routeService();
    connect(ada, "ws-a");
    settleTasks();
  }

  // A fresh start: no controller, no stored sign-in, setup or data.
  void restart() {
    controller.reset();
    const std::string space = TallyvaneClient(origin, transport).accountNamespace(ada.userID, "ws-a");
    for (const std::string& key : {"workspaceID." + origin, "setupComplete." + space, "projects." + space})
      preferences.remove(key);
    credentials.deleteSession(origin);
    std::filesystem::remove_all(folder.path() / "Tallyvane Activity");
    validations = 0;
    outcomes.clear();
  }

  std::string alphaNamespace() const { return controller->client().accountNamespace(ada.userID, "ws-a"); }

  rt::TimePoint wallNow() const { return executor.now(rt::Clock::wall); }
  // Moves only the wall clock: the loops, which wait on the continuous clock, stay asleep.
  void wallForward(std::chrono::seconds by) { executor.setWallTime(wallNow() + by); }
  Date wallDate() const { return rt::wallDate(executor); }

  void refreshNow() {
    run([this] { return controller->refresh(false); });
  }
  void refreshPermissionNow() {
    run([this] { return controller->refreshPermission(); });
  }

  static std::exception_ptr refused(CaptureFailure::Case failureCase) {
    return std::make_exception_ptr(CaptureFailure(failureCase));
  }

  int validations = 0;
  // The outcome of each coming access check, in order; none left (or a null entry) succeeds.
  std::deque<std::exception_ptr> outcomes;
  // Each access check then answers only after 60 s on the monotonic clock.
  bool holdValidation = false;
};

}  // namespace tallyvane::testing
