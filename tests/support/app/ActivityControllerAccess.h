#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "activity/Observation.h"
#include "app/autotrack/ActivityController.h"
#include "app/runtime/TaskScope.h"

namespace tallyvane {

// Reaches the controller's private state (setup, access, the workers and the loops).
struct ActivityControllerAccess {
  // The saved sign-in has been read (and its store opened) or was never to be read.
  static bool restored(const ActivityController& controller) { return controller.restore_.done(); }
  static void makeReady(ActivityController& controller) {
    controller.setupComplete_ = true;
    controller.captureAccessValidated_ = true;
  }
  // Signed in as far as the menus can tell (no session behind it).
  static void showConnected(ActivityController& controller) { controller.connected_ = true; }
  static bool tickInFlight(const ActivityController& controller) {
    return controller.captureScheduler_.captureInFlight;
  }
  static void setPending(ActivityController& controller, Observation observation) {
    controller.pending_ = std::move(observation);
  }
  // Runs `worker` as the controller's summary worker.
  static rt::TaskHandle startSummaryWorker(ActivityController& controller,
                                           std::function<rt::Task<>()> worker) {
    controller.summaryWorker_.run_.start(std::move(worker));
    return controller.summaryWorker_.running();
  }
  // The running summary worker (empty when none runs), and the summary and sync fronts.
  static const rt::TaskHandle& summaryWorker(const ActivityController& controller) {
    return controller.summaryWorker_.running();
  }
  static EpisodeSummaryWorker& summaries(ActivityController& controller) { return controller.summaryWorker_; }
  static void summarizePending(ActivityController& controller) { controller.summarizePending(); }
  static void syncPending(ActivityController& controller) { controller.syncPending(); }
  static EpisodeSyncWorker& sync(ActivityController& controller) { return controller.sync_; }
  static ActivityController::Store storeHandle(const ActivityController& controller) {
    return controller.store_;
  }
  static void setCaptureError(ActivityController& controller, std::string captureError, std::string error) {
    controller.captureError_ = std::move(captureError);
    controller.error_ = std::move(error);
  }
  // The classification worker and its front.
  static ClassificationWorker& classifier(ActivityController& controller) { return controller.classifier_; }
  static void classifyPending(ActivityController& controller) { controller.classifyPending(); }
  static void retryClassifications(ActivityController& controller) { controller.retryClassifications(); }
  static void reclassifyReview(ActivityController& controller) { controller.reclassifyReview(); }
  // Another answer under `key`, as if an earlier request had been answered.
  static void cacheAnswer(ActivityController& controller, const std::string& key,
                          ClassificationWorker::CachedClassification answer) {
    controller.classifier_.cache_[key] = std::move(answer);
  }
  // The context refresh and its front.
  static ActivityContextRefresh& contextRefresh(ActivityController& controller) {
    return controller.contextRefresh_;
  }
  static void refreshContextIfNeeded(ActivityController& controller, bool afterWake) {
    controller.refreshContextIfNeeded(afterWake);
  }
  // The service refused the session; every worker waits for a new connection or a retry.
  static bool authenticationFailed(const ActivityController& controller) {
    return controller.authenticationFailed_;
  }
  // The sentence of the last failed exchange a worker shows (none once one succeeded).
  static const ActivityController::OptionalText& synchronizationError(const ActivityController& controller) {
    return controller.synchronizationError_;
  }
  static const rt::TaskHandle& loop(const ActivityController& controller) { return controller.loop_; }
  // The connection epoch: it moves on with every connect and sign-out.
  static std::int64_t connectionVersion(const ActivityController& controller) {
    return controller.connectionVersion_;
  }
  // The observation the collection holds open, and the sentence of its last failed capture.
  static const std::optional<Observation>& pendingObservation(const ActivityController& controller) {
    return controller.pending_;
  }
  static const ActivityController::OptionalText& captureError(const ActivityController& controller) {
    return controller.captureError_;
  }
  // The pauses in force, by reason.
  static const std::set<std::string>& suspensionReasons(const ActivityController& controller) {
    return controller.suspensionReasons_;
  }
  // The loops that never end on their own (collection and worker) still running.
  static std::size_t loopsRunning(const ActivityController& controller) {
    return (controller.loop_.done() ? 0U : 1U) + (controller.workerWakeup_.done() ? 0U : 1U);
  }
};

}  // namespace tallyvane
