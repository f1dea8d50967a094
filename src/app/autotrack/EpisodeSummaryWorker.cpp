#include "app/autotrack/EpisodeSummaryWorker.h"

#include <set>
#include <utility>
#include <vector>

#include "activity/Observation.h"
#include "activity/TallyvaneAPIError.h"
#include "app/runtime/Clock.h"
#include "app/runtime/RunBlocking.h"
#include "evidence/ActivitySummaryRequest.h"
#include "foundation/Cancelled.h"
#include "foundation/Sha256.h"
#include "service/ActivitySyncRetryPolicy.h"
#include "service/TallyvaneActivity.h"

namespace tallyvane {

EpisodeSummaryWorker::EpisodeSummaryWorker(rt::TaskScope& scope, rt::Executor& executor, rt::Pools pools,
                                           Owner owner)
    : executor_(&executor), pools_(std::move(pools)), owner_(std::move(owner)), run_(scope) {}

Date EpisodeSummaryWorker::now() const {
  return rt::wallDate(*executor_);
}

void EpisodeSummaryWorker::start(WorkerAccount account) {
  mainThread_.check();
  run_.start([this, account = std::move(account)]() -> rt::Task<> {
    try {
      co_await run(account);
    } catch (...) {
      // Every way a run ends is quiet: the store keeps the work for a later run.
    }
  });
}

rt::Task<> EpisodeSummaryWorker::run(WorkerAccount account) {
  const rt::StoreHandle<ActivityStore>& store = account.store;
  const std::int64_t connection = account.connection;
  std::set<Uuid> setAside;
  for (;;) {
    co_await rt::checkCancellation();
    if (!owner_.isCurrent(connection))
      co_return;

    const Date at = now();
    auto next = [at](ActivityStore& target) { return target.nextEpisode(at); };
    const std::optional<ActivityEpisode> episode = co_await store.call(std::move(next));
    if (!episode || setAside.contains(episode->id))
      co_return;

    // Only the episode's own records, read with their screen text, which the list leaves out.
    auto read = [ids = episode->observationIDs()](ActivityStore& target) {
      return target.withScreenText(ids);
    };
    std::vector<Observation> own = co_await store.call(std::move(read));

    std::optional<ActivitySummaryRequest> request;
    try {
      auto build =
          rt::runBlocking(*pools_.lowPriority, [episode = *episode, own = std::move(own)](std::stop_token) {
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
    auto begin = [id = episode->id, revision, at](ActivityStore& target) {
      return target.beginEpisode(id, revision, at);
    };
    const bool begun = co_await store.call(std::move(begin));
    if (!begun)
      co_return;

    // From here the episode is generating: every failure hands it back to the queue.
    std::exception_ptr failure;
    try {
      co_await rt::checkCancellation();
      if (!owner_.isCurrent(connection))
        throw Cancelled();
      co_await republishEpisodes(store, connection);

      auto summarize = rt::runBlocking(*pools_.network, &TallyvaneActivity::summarize, account.service.client,
                                       *request, account.service.session, account.service.workspaceID);
      const ActivityEpisodeResult result = co_await std::move(summarize);

      co_await rt::checkCancellation();
      if (!owner_.isCurrent(connection))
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
      co_await failed(failure, *episode, revision, account);
      co_return;
    }

    owner_.summarized();
    if (!owner_.isCurrent(connection))
      co_return;
    co_await republishEpisodes(store, connection);
  }
}

rt::Task<bool> EpisodeSummaryWorker::setEpisodeAside(ActivityEpisode episode,
                                                     rt::StoreHandle<ActivityStore> store) {
  // The attempt needs a revision of the store's form; one drawn from the episode itself is stable.
  const std::string revision = Sha256::fingerprint(episode.toJson());
  const Date at = now();
  auto setAside = [id = episode.id, revision, at](ActivityStore& target) {
    return target.beginEpisode(id, revision, at) &&
           target.deferEpisode(id, revision, at, std::nullopt, ActivityEpisodeRetryKind::processing);
  };
  co_return co_await store.call(std::move(setAside));
}

rt::Task<> EpisodeSummaryWorker::failed(std::exception_ptr failure, ActivityEpisode episode,
                                        std::string revision, WorkerAccount account) {
  if (Cancelled::isCancellation(failure) || owner_.followMembershipLoss(failure)) {
    co_await deferEpisode(account.store, episode.id, revision, std::nullopt,
                          ActivityEpisodeRetryKind::processing);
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
  co_await deferEpisode(account.store, episode.id, revision, delay, kind);
  if (owner_.isCurrent(account.connection))
    co_await republishEpisodes(account.store, account.connection);
}

rt::Task<> EpisodeSummaryWorker::deferEpisode(rt::StoreHandle<ActivityStore> store, Uuid id,
                                              std::string revision, std::optional<double> retryAfter,
                                              ActivityEpisodeRetryKind kind) {
  const Date at = now();
  auto defer = [id, revision, at, retryAfter, kind](ActivityStore& target) {
    return target.deferEpisode(id, revision, at, retryAfter, kind);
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

rt::Task<> EpisodeSummaryWorker::republishEpisodes(rt::StoreHandle<ActivityStore> store,
                                                   std::int64_t connection) {
  EpisodeList episodes = co_await store.call([](ActivityStore& target) { return target.episodes(); });
  owner_.episodesRead(connection, std::move(episodes));
}

}  // namespace tallyvane
