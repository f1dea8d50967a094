#include <set>
#include <utility>

#include "activity/TallyvaneAPIError.h"
#include "app/autotrack/ActivityController.h"
#include "app/runtime/RunBlocking.h"
#include "evidence/ActivitySummaryRequest.h"
#include "foundation/Cancelled.h"
#include "foundation/Sha256.h"
#include "service/ActivitySyncRetryPolicy.h"
#include "service/TallyvaneActivity.h"

namespace tallyvane {

// The episode summary worker: the service titles and summarises each closed episode, one at a
// time. It shows nothing; a failure sends the episode back to the store's queue with a retry kind.

void ActivityController::summarizePending() {
  if (shuttingDown_ || connecting_ || !connected_ || authenticationFailed_ || summaryWorker_ || !store_ ||
      !session_ || !workspaceID_)
    return;
  summaryWorker_.start([this, connection = connectionVersion_, store = store_, session = *session_,
                        workspace = *workspaceID_]() -> rt::Task<> {
    try {
      co_await summarizeRun(connection, store, session, workspace);
    } catch (...) {
      // Every way a run ends is quiet: the store keeps the work for a later run.
    }
  });
}

rt::Task<> ActivityController::summarizeRun(std::int64_t connection, Store store, TallyvaneSession session,
                                            std::string workspace) {
  std::set<Uuid> setAside;
  for (;;) {
    co_await rt::checkCancellation();
    if (connectionVersion_ != connection)
      co_return;

    const Date now = rt::wallDate(*deps_.executor);
    auto next = [now](ActivityStore& target) { return target.nextEpisode(now); };
    const std::optional<ActivityEpisode> episode = co_await store.call(std::move(next));
    if (!episode || setAside.contains(episode->id))
      co_return;

    ObservationList observations =
        co_await store.call([](ActivityStore& target) { return target.observations(); });

    std::optional<ActivitySummaryRequest> request;
    try {
      auto build =
          rt::runBlocking(*deps_.pools.lowPriority,
                          [episode = *episode, observations = std::move(observations)](std::stop_token) {
                            // Only the episode's own records are copied, not the whole week.
                            const std::vector<Uuid> ids = episode.observationIDs();
                            const std::set<Uuid> held(ids.begin(), ids.end());
                            std::vector<Observation> own;
                            for (const Observation& observation : observations) {
                              if (held.contains(observation.id))
                                own.push_back(observation);
                            }
                            return ActivitySummaryRequest(episode, own);
                          });
      request = co_await std::move(build);
    } catch (const Cancelled&) {
      throw;
    } catch (...) {
      // Building fails the same way every time (an observation turned private, for one): this
      // episode is set aside so that the older ones behind it are still summarised.
    }
    if (!request) {
      const bool accepted = co_await setEpisodeAside(*episode, store);
      if (!accepted)
        co_return;
      setAside.insert(episode->id);
      continue;
    }

    const std::string revision = request->revision();
    auto begin = [id = episode->id, revision, now](ActivityStore& target) {
      return target.beginEpisode(id, revision, now);
    };
    const bool begun = co_await store.call(std::move(begin));
    if (!begun)
      co_return;

    // From here the episode is generating: every failure hands it back to the queue.
    std::exception_ptr failure;
    try {
      co_await rt::checkCancellation();
      if (connectionVersion_ != connection)
        throw Cancelled();
      co_await republishEpisodes(store, connection);

      auto summarize = rt::runBlocking(*deps_.pools.network, &TallyvaneActivity::summarize, client_, *request,
                                       session, workspace);
      const ActivityEpisodeResult result = co_await std::move(summarize);

      co_await rt::checkCancellation();
      if (connectionVersion_ != connection)
        throw Cancelled();
      auto complete = [id = episode->id, revision, result](ActivityStore& target) {
        return target.completeEpisode(id, revision, result);
      };
      const bool completed = co_await store.call(std::move(complete));
      if (!completed)
        throw TallyvaneAPIError::invalidResponse();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      co_await summaryFailed(failure, *episode, revision, connection, store);
      co_return;
    }

    syncPending();
    if (connectionVersion_ != connection)
      co_return;
    co_await republishEpisodes(store, connection);
  }
}

rt::Task<bool> ActivityController::setEpisodeAside(ActivityEpisode episode, Store store) {
  // The attempt needs a revision of the store's form; one drawn from the episode itself is stable.
  const std::string revision = Sha256::fingerprint(episode.toJson());
  const Date now = rt::wallDate(*deps_.executor);
  auto setAside = [id = episode.id, revision, now](ActivityStore& target) {
    return target.beginEpisode(id, revision, now) &&
           target.deferEpisode(id, revision, now, std::nullopt, ActivityEpisodeRetryKind::processing);
  };
  co_return co_await store.call(std::move(setAside));
}

rt::Task<> ActivityController::summaryFailed(std::exception_ptr failure, ActivityEpisode episode,
                                             std::string revision, std::int64_t connection, Store store) {
  if (Cancelled::isCancellation(failure) || followMembershipLoss(failure)) {
    co_await deferEpisode(store, episode.id, revision, std::nullopt, ActivityEpisodeRetryKind::processing);
    co_return;
  }

  std::optional<double> delay;
  bool transport = false;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    delay = ActivitySyncRetryPolicy::availabilityDelay(error, episode.attempts + 1);
    transport = ActivitySyncRetryPolicy::isTransportFailure(error);
  } catch (...) {
  }
  const ActivityEpisodeRetryKind kind = transport ? ActivityEpisodeRetryKind::transport
                                        : delay   ? ActivityEpisodeRetryKind::availability
                                                  : ActivityEpisodeRetryKind::processing;
  co_await deferEpisode(store, episode.id, revision, delay, kind);
  if (connectionVersion_ == connection)
    co_await republishEpisodes(store, connection);
}

rt::Task<> ActivityController::deferEpisode(Store store, Uuid id, std::string revision,
                                            std::optional<double> retryAfter, ActivityEpisodeRetryKind kind) {
  const Date now = rt::wallDate(*deps_.executor);
  auto defer = [id, revision, now, retryAfter, kind](ActivityStore& target) {
    return target.deferEpisode(id, revision, now, retryAfter, kind);
  };
  const std::stop_token stop = co_await rt::currentStopToken();
  if (stop.stop_requested()) {
    // A stopped run still hands its episode back: the store's executor runs this after the calls
    // already queued, and nothing waits for it.
    // A failure is left to the store, which turns an episode left generating back into a queued
    // one when it next loads.
    store.post(std::move(defer));
    co_return;
  }
  co_await store.call(std::move(defer));
}

rt::Task<> ActivityController::republishEpisodes(Store store, std::int64_t connection) {
  Episodes episodes = co_await store.call([](ActivityStore& target) { return target.episodes(); });
  if (connectionVersion_ != connection || episodes == episodes_)
    co_return;
  ++dataRevision_;
  publish(episodes_, std::move(episodes), &ActivityController::episodesChanged);
}

}  // namespace tallyvane
