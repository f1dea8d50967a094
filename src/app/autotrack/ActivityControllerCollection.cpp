#include <string_view>
#include <utility>

#include "app/autotrack/ActivityController.h"
#include "app/autotrack/IdentifierList.h"
#include "app/capture/CaptureFailure.h"
#include "app/runtime/Sleep.h"
#include "evidence/CaptureInterval.h"
#include "evidence/SensitiveActivity.h"
#include "foundation/Calendar.h"
#include "foundation/Cancelled.h"
#include "foundation/FileError.h"
#include "foundation/LinuxWords.h"
#include "foundation/Text.h"

namespace tallyvane {

// The collection loop: one observation of the front window every 15 seconds.

std::string ActivityController::accessLostText() {
  return std::string(
      LinuxWords::sentence("Allow screen access in System Settings to continue collecting activity."));
}

std::string ActivityController::storageFailedText() {
  return std::string(
      LinuxWords::sentence("Couldn\u2019t save activity on this Mac. Check available storage."));
}

std::string ActivityController::unreadableScreenText() {
  return "Couldn\u2019t read this screen. Tallyvane will try again automatically.";
}

void ActivityController::start() {
  mainThread_.check();
  if (recording_ || shuttingDown_ || connecting_)
    return;
  if (!connected_ || !setupComplete_ || !captureAccessValidated_ || !store_)
    return;
  publish(recording_, true, &ActivityController::recordingChanged);
  publish(status_, std::string(collectingStatus), &ActivityController::statusChanged);
  ++generation_;
  if (loop_)
    loop_.cancel();
  // The loop's frame belongs to the scope: a tick that cancels its own loop (access lost) only
  // sets the stop flag, and the loop ends at its next wait.
  loop_ = tasks_.spawn([this]() -> rt::Task<> {
    for (;;) {
      co_await rt::checkCancellation();
      co_await tick();
      co_await rt::sleep(rt::Clock::continuous, tickInterval);
    }
  });
}

void ActivityController::stopCollection() {
  mainThread_.check();
  publish(recording_, false, &ActivityController::recordingChanged);
  captureScheduler_.cancelQueuedCapture();
  ++generation_;
  loop_.cancel();
  classifier_.cancel();
  summaryWorker_.cancel();
  sync_.cancel();
  publish(status_, std::string(waitingStatus), &ActivityController::statusChanged);
  std::optional<Observation> closed = CaptureInterval::closed(pending_, now());
  pending_.reset();
  if (!store_)
    return;
  // Saved whatever its length (unlike a tick's closing), then the collecting episode is closed.
  tasks_.spawn([this, closed = std::move(closed), store = store_]() -> rt::Task<> {
    if (closed) {
      try {
        std::function<void(ActivityStore&)> save = [observation = *closed](ActivityStore& target) {
          target.save(observation);
        };
        co_await store.call(std::move(save));
      } catch (const Cancelled&) {
        throw;
      } catch (...) {
      }
    }
    co_await closeEpisodes(store);
  });
}

rt::Task<> ActivityController::closeEpisodes(Store store) {
  try {
    const Date at = now();
    std::function<void(ActivityStore&)> reconcile = [at](ActivityStore& target) {
      target.reconcileEpisodes(at, true, Calendar::current());
    };
    co_await store.call(std::move(reconcile));
  } catch (const Cancelled&) {
    throw;
  } catch (...) {
    // Left collecting; the next refresh or start closes it.
  }
}

bool ActivityController::tickMayGoOn(std::int64_t connection, std::int64_t generation) const {
  return recording_ && !connecting_ && suspensionReasons_.empty() && sessionAvailable() &&
         connectionVersion_ == connection && generation_ == generation;
}

rt::Task<> ActivityController::tick() {
  mainThread_.check();
  if (!recording_ || connecting_ || !suspensionReasons_.empty() || !sessionAvailable() || !store_)
    co_return;
  const std::int64_t connection = connectionVersion_;
  const std::int64_t generation = generation_;
  Store store = store_;
  if (!captureScheduler_.requestCapture())
    co_return;
  try {
    co_await collect(connection, generation, std::move(store));
  } catch (...) {
    // A stopped task drops what its step was doing; every other failure was handled inside.
  }
  finishTick();
}

void ActivityController::finishTick() {
  const bool allowFollowUp = recording_ && suspensionReasons_.empty() && sessionAvailable();
  if (captureScheduler_.finishCapture(allowFollowUp))
    tasks_.spawn([this]() -> rt::Task<> { co_await tick(); });
}

rt::Task<> ActivityController::collect(std::int64_t connection, std::int64_t generation, Store store) {
  std::optional<Observation> closed = CaptureInterval::closed(pending_, now());
  pending_.reset();
  co_await persist(std::move(closed), store, connection);
  if (!tickMayGoOn(connection, generation))
    co_return;

  const bool access = screenAccessPreflight();
  if (access != screenPermission_)
    publish(screenPermission_, access, &ActivityController::screenPermissionChanged);
  if (!screenPermission_) {
    publish(recording_, false, &ActivityController::recordingChanged);
    ++generation_;
    if (loop_)
      loop_.cancel();
    publish(captureAccessValidated_, false, &ActivityController::captureAccessValidatedChanged);
    publish(status_, std::string(accessNeededStatus), &ActivityController::statusChanged);
    setCaptureError(accessLostText());
    co_return;
  }
  const Date at = now();

  // Only a desktop lets the screen be read, so there is one from here on.
  CaptureDesktop& desktop = *deps_.desktop;
  const std::string identity = desktop.frontmostIdentity();
  const std::string lowered = Text::lowercased(identity);
  if (IdentifierList::parse(exclusions_).contains(lowered) ||
      (!deps_.ownIdentity.empty() && identity == deps_.ownIdentity) || SensitiveActivity::reason(identity) ||
      desktop.secureInputIsOn()) {
    recordPrivateActivity(at);
    co_return;
  }

  if (!IdentifierList::parse(idleExemptApplications_).contains(lowered)) {
    const std::optional<double> idle = desktop.secondsSinceLastInput();
    if (!idle || *idle >= idleThreshold) {
      setStatus(idleStatus);
      openObservation(idleApplication, TrackingDisposition::idle, at);
      co_return;
    }
  }

  std::exception_ptr failure;
  try {
    CapturedScreen captured = co_await desktop.capture(settings_.value(Settings::keepScreenshots));
    if (!tickMayGoOn(connection, generation))
      co_return;
    const Observation observation = Observation::make(
        at, at, std::move(captured.application), std::move(captured.bundleIdentifier),
        std::move(captured.title), std::move(captured.text), std::nullopt, TrackingDisposition::review);
    std::optional<std::string> jpeg =
        settings_.value(Settings::keepScreenshots) ? std::move(captured.jpeg) : std::nullopt;
    // Named, not a temporary in the await: g++ 12 mishandles temporaries with captures there.
    auto insert = [observation, jpeg](ActivityStore& target) {
      return target.insertCapture(observation, jpeg ? std::optional<std::string_view>(*jpeg) : std::nullopt);
    };
    Observation stored = co_await store.call(std::move(insert));
    if (!tickMayGoOn(connection, generation))
      co_return;
    pending_ = std::move(stored);
    setStatus(collectingStatus);
    clearCaptureError();
    co_return;
  } catch (const Cancelled&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!tickMayGoOn(connection, generation))
    co_return;
  captureFailed(failure, at);
}

void ActivityController::captureFailed(const std::exception_ptr& failure, Date at) {
  std::string description;
  try {
    std::rethrow_exception(failure);
  } catch (const CaptureFailure& capture) {
    switch (capture.failureCase()) {
      case CaptureFailure::Case::sensitive:
        clearCaptureError();
        recordPrivateActivity(at);
        return;
      case CaptureFailure::Case::noWindow:
      case CaptureFailure::Case::changedApplication:
      case CaptureFailure::Case::accessCheckTimedOut:
        setStatus(collectingStatus);
        break;
      case CaptureFailure::Case::permission:
        publish(screenPermission_, false, &ActivityController::screenPermissionChanged);
        publish(captureAccessValidated_, false, &ActivityController::captureAccessValidatedChanged);
        publish(status_, std::string(accessNeededStatus), &ActivityController::statusChanged);
        setCaptureError(accessLostText());
        break;
    }
    description = capture.userText();
  } catch (const FileError& file) {
    publish(status_, std::string(unavailableStatus), &ActivityController::statusChanged);
    setCaptureError(storageFailedText());
    description = file.userText();
  } catch (const std::exception& other) {
    publish(status_, std::string(unavailableStatus), &ActivityController::statusChanged);
    setCaptureError(unreadableScreenText());
    description = other.what();
  } catch (...) {
    publish(status_, std::string(unavailableStatus), &ActivityController::statusChanged);
    setCaptureError(unreadableScreenText());
    description = unreadableScreenText();
  }
  openObservation(unavailableApplication, TrackingDisposition::unavailable, at, std::move(description));
}

rt::Task<> ActivityController::persist(std::optional<Observation> observation, Store store,
                                       std::int64_t connection) {
  if (!store || !observation || !(observation->end > observation->start))
    co_return;
  // A window left as it was asks what the classifier has just answered: that answer goes into the
  // closing's own write, instead of a second write of the same record a moment later.
  if (workerAccount() && !contextRefresh_.running()) {
    if (std::optional<Observation> answered = classifier_.answeredFromCache(*observation))
      observation = std::move(answered);
  }
  bool saved = false;
  try {
    std::function<void(ActivityStore&)> save = [closed = std::move(*observation)](ActivityStore& target) {
      target.save(closed);
    };
    co_await store.call(std::move(save));
    saved = true;
  } catch (const Cancelled&) {
    throw;
  } catch (...) {
  }
  if (connectionVersion_ != connection)
    co_return;
  if (!saved) {
    // The record the insert wrote stays; this closing is not retried.
    setError(storageFailedText());
    co_return;
  }
  const std::int64_t refreshesBefore = refreshesPublished_;
  co_await refresh(false);
  classifyPendingAfter(refreshesBefore);
}

void ActivityController::setStatus(const char* status) {
  assign(status_, std::string(status), &ActivityController::statusChanged);
}

void ActivityController::setCaptureError(const std::string& text) {
  captureError_ = text;
  setError(text);
}

void ActivityController::clearCaptureError() {
  mainThread_.check();
  if (error_ && captureError_ && *error_ == *captureError_)
    setError(std::nullopt);
  captureError_.reset();
}

void ActivityController::openObservation(const char* application, TrackingDisposition disposition, Date at,
                                         std::optional<std::string> failure) {
  Observation observation = Observation::make(at, at, application, "", "", "", std::nullopt, disposition);
  observation.failure = std::move(failure);
  pending_ = std::move(observation);
}

void ActivityController::recordPrivateActivity(Date at) {
  setStatus(privateStatus);
  openObservation(privateApplication, TrackingDisposition::privateActivity, at);
}

}  // namespace tallyvane
