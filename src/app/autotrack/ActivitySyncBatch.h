#pragma once

#include <cstddef>
#include <vector>

#include "foundation/Uuid.h"
#include "service/ActivityEpisodeSyncItem.h"
#include "service/ActivityEpisodeSyncRequest.h"

namespace tallyvane {

class ActivityStore;

// What one pass of the episode sync sends: at most ten deletions and twenty entries in all, and a
// body the client will send. Twenty long summaries can encode to more than the request limit; the
// client refuses such a body, and a worker that rebuilt the same batch after every refusal would
// never send anything again. So the items are halved until the body fits; those left out stay
// pending in the store and go in the next batches.
namespace ActivitySyncBatch {

inline constexpr std::size_t maximumDeletions = 10;
inline constexpr std::size_t maximumEntries = 20;

// How many items to ask the store for when the batch already carries `deletions` deletions.
std::size_t itemLimit(std::size_t deletions);

// The request for these deletions (all kept) and the leading items: while the encoded body is over
// TallyvaneActivity::maximumRequestBytes and holds more than one item, half of the items are left
// for later. One item with ten deletions always fits, as every text of an item is bounded.
ActivityEpisodeSyncRequest compose(std::vector<Uuid> deletions, std::vector<ActivityEpisodeSyncItem> items);

// The next batch from the store: its pending deletions (up to maximumDeletions), then its pending
// items up to itemLimit, composed. Run it as one turn on the store's executor. Empty lists in the
// request mean there is nothing to send. Throws the store's errors.
ActivityEpisodeSyncRequest next(ActivityStore& store);

}  // namespace ActivitySyncBatch
}  // namespace tallyvane
