#include "app/autotrack/ActivitySyncBatch.h"

#include <algorithm>
#include <utility>

#include "service/TallyvaneActivity.h"
#include "store/ActivityStore.h"

namespace tallyvane::ActivitySyncBatch {

std::size_t itemLimit(std::size_t deletions) {
  return maximumEntries - std::min(deletions, maximumDeletions);
}

ActivityEpisodeSyncRequest compose(std::vector<Uuid> deletions, std::vector<ActivityEpisodeSyncItem> items) {
  if (deletions.size() > maximumDeletions) {
    deletions.resize(maximumDeletions);
  }
  const std::size_t limit = itemLimit(deletions.size());
  if (items.size() > limit) {
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(limit), items.end());
  }
  ActivityEpisodeSyncRequest request;
  request.deletedEpisodeIds = std::move(deletions);
  request.episodes = std::move(items);
  while (request.episodes.size() > 1 &&
         TallyvaneActivity::syncRequestBody(request).size() > TallyvaneActivity::maximumRequestBytes) {
    const std::size_t kept = request.episodes.size() / 2;
    request.episodes.erase(request.episodes.begin() + static_cast<std::ptrdiff_t>(kept),
                           request.episodes.end());
  }
  return request;
}

ActivityEpisodeSyncRequest next(ActivityStore& store) {
  std::vector<Uuid> deletions = store.pendingEpisodeDeletions(maximumDeletions);
  std::vector<ActivityEpisodeSyncItem> items = store.pendingEpisodeSync(itemLimit(deletions.size()));
  return compose(std::move(deletions), std::move(items));
}

}  // namespace tallyvane::ActivitySyncBatch
