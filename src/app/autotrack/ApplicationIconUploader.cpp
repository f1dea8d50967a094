#include "app/autotrack/ApplicationIconUploader.h"

#include <exception>
#include <stop_token>
#include <utility>

#include "activity/ActivityApplicationIcon.h"
#include "app/autotrack/ApplicationIconUpload.h"
#include "app/runtime/RunBlocking.h"
#include "foundation/Cancelled.h"
#include "service/TallyvaneActivity.h"

namespace tallyvane {
namespace {

struct Upload {
  rt::TaskHandle previous;
  std::vector<std::string> bundleIds;
  TallyvaneClient client;
  TallyvaneSession session;
  std::string workspaceID;
  std::function<bool()> shouldGoOn;
  rt::Pools pools;
  ApplicationIconLocator locator;
};

rt::Task<> upload(Upload job) {
  if (job.previous) {
    co_await job.previous.finished();
  }
  auto render = rt::runBlocking(*job.pools.lowPriority,
                                [bundleIds = job.bundleIds, locator = job.locator](std::stop_token) {
                                  return ApplicationIconUpload::icons(bundleIds, locator);
                                });
  const std::vector<ActivityApplicationIcon> icons = co_await std::move(render);
  const std::vector<std::vector<ActivityApplicationIcon>> batches =
      ActivityApplicationIcon::batches(icons, ApplicationIconUpload::batchBytes);
  for (const std::vector<ActivityApplicationIcon>& batch : batches) {
    co_await rt::checkCancellation();
    if (!job.shouldGoOn()) {
      co_return;
    }
    auto send = rt::runBlocking(*job.pools.network, &TallyvaneActivity::uploadApplicationIcons, job.client,
                                batch, job.session, job.workspaceID);
    try {
      co_await std::move(send);
    } catch (const Cancelled&) {
      throw;
    } catch (const std::exception&) {
      // The service learns the icon another time; this batch is simply left out.
    }
  }
}

}  // namespace

ApplicationIconUploader::ApplicationIconUploader(rt::Executor& executor, rt::Pools pools,
                                                 ApplicationIconLocator locator)
    : pools_(std::move(pools)), locator_(std::move(locator)), tasks_(executor) {}

void ApplicationIconUploader::uploadIcons(const std::vector<std::string>& bundleIds,
                                          const TallyvaneClient& client, const TallyvaneSession& session,
                                          const std::string& workspaceID, std::function<bool()> shouldGoOn) {
  mainThread_.check();
  std::vector<std::string> kept;
  for (const std::string& bundleId : bundleIds) {
    if (offeredIcons_.insert(bundleId).second) {
      kept.push_back(bundleId);
    }
  }
  if (kept.empty()) {
    return;
  }
  Upload job{iconUpload_, std::move(kept),       client, session,
             workspaceID, std::move(shouldGoOn), pools_, locator_};
  iconUpload_ =
      tasks_.spawn([job = std::move(job)]() mutable -> rt::Task<> { co_await upload(std::move(job)); });
}

void ApplicationIconUploader::collectionOpened() {
  mainThread_.check();
  offeredIcons_.clear();
}

void ApplicationIconUploader::cancel() {
  mainThread_.check();
  tasks_.cancelAll();
}

}  // namespace tallyvane
