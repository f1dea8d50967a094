#include "app/autotrack/ActivitySyncBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "service/TallyvaneActivity.h"
#include "store/ActivityStore.h"
#include "support/NumberedUuid.h"
#include "support/TemporaryFolder.h"

namespace tallyvane {
namespace {

std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string text;
  while (text.size() + piece.size() <= bytes) {
    text += piece;
  }
  return text;
}

// An item as the store keeps it; `longTexts` fills every text to its limit with multi-byte letters.
ActivityEpisodeSyncItem item(int n, bool longTexts = false) {
  Json json = {
      {"episodeId", numberedUuid(n, 0xE0).string()},
      {"revision", std::string(64, 'a')},
      {"start", "2026-03-02T09:00:00.000Z"},
      {"end", "2026-03-02T09:05:00.000Z"},
      {"title", longTexts ? repeated("Überblick ", ActivityEpisodeSyncItem::titleBytes) : "Editing"},
      {"summary",
       longTexts ? repeated("検索結果を確認した。", ActivityEpisodeSyncItem::summaryBytes) : "Short."},
      {"category", "development"},
  };
  std::vector<std::string> applications;
  const std::size_t count = longTexts ? ActivityEpisodeSyncItem::maximumApplications : 1;
  for (std::size_t index = 0; index < count; ++index) {
    applications.push_back(longTexts ? repeated("Ωmega", ActivityEpisodeSyncItem::applicationNameBytes)
                                     : std::string("Editor"));
  }
  json["applications"] = applications;
  return ActivityEpisodeSyncItem::fromJson(json);
}

struct Pending {
  std::vector<Uuid> deletions;
  std::vector<ActivityEpisodeSyncItem> items;
};

// Runs the worker's loop over a store's pending lists: read, compose, send, and drop what was sent
// from the pending lists, as an accepted batch does.
std::vector<ActivityEpisodeSyncRequest> drain(Pending pending) {
  std::vector<ActivityEpisodeSyncRequest> sent;
  for (;;) {
    const std::size_t deletionCount = std::min(pending.deletions.size(), ActivitySyncBatch::maximumDeletions);
    std::vector<Uuid> deletions(pending.deletions.begin(),
                                pending.deletions.begin() + static_cast<std::ptrdiff_t>(deletionCount));
    const std::size_t itemCount = std::min(pending.items.size(), ActivitySyncBatch::itemLimit(deletionCount));
    std::vector<ActivityEpisodeSyncItem> items(
        pending.items.begin(), pending.items.begin() + static_cast<std::ptrdiff_t>(itemCount));
    if (deletions.empty() && items.empty()) {
      return sent;
    }
    ActivityEpisodeSyncRequest request = ActivitySyncBatch::compose(std::move(deletions), std::move(items));
    if (request.deletedEpisodeIds.empty() && request.episodes.empty()) {
      ADD_FAILURE() << "an empty batch with work pending";
      return sent;
    }
    pending.deletions.erase(
        pending.deletions.begin(),
        pending.deletions.begin() + static_cast<std::ptrdiff_t>(request.deletedEpisodeIds.size()));
    pending.items.erase(pending.items.begin(),
                        pending.items.begin() + static_cast<std::ptrdiff_t>(request.episodes.size()));
    sent.push_back(std::move(request));
  }
}

Pending pendingWork(int deletions, int items, bool longTexts) {
  Pending pending;
  for (int n = 0; n < deletions; ++n) {
    pending.deletions.push_back(numberedUuid(n, 0xD0));
  }
  for (int n = 0; n < items; ++n) {
    pending.items.push_back(item(n, longTexts));
  }
  return pending;
}

std::vector<std::pair<std::size_t, std::size_t>> shapes(
    const std::vector<ActivityEpisodeSyncRequest>& batches) {
  std::vector<std::pair<std::size_t, std::size_t>> result;
  for (const ActivityEpisodeSyncRequest& batch : batches) {
    result.emplace_back(batch.deletedEpisodeIds.size(), batch.episodes.size());
  }
  return result;
}

TEST(ActivitySyncBatchTest, BatchesCarryTenDeletionsAndTwentyEntriesAtMost) {
  using Shapes = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(shapes(drain(pendingWork(12, 30, false))), (Shapes{{10, 10}, {2, 18}, {0, 2}}));
  EXPECT_EQ(shapes(drain(pendingWork(0, 20, false))), (Shapes{{0, 20}}));
  EXPECT_EQ(shapes(drain(pendingWork(3, 0, false))), (Shapes{{3, 0}}));
  EXPECT_TRUE(drain(pendingWork(0, 0, false)).empty());
}

TEST(ActivitySyncBatchTest, ComposeKeepsTheLimitsWhateverItIsGiven) {
  const Pending pending = pendingWork(12, 30, false);
  const ActivityEpisodeSyncRequest request = ActivitySyncBatch::compose(pending.deletions, pending.items);
  EXPECT_EQ(request.deletedEpisodeIds,
            std::vector<Uuid>(pending.deletions.begin(), pending.deletions.begin() + 10));
  ASSERT_EQ(request.episodes.size(), 10u);
  EXPECT_EQ(request.episodes.front().episodeId(), pending.items.front().episodeId());
}

TEST(ActivitySyncBatchTest, LongSummariesAreSplitUntilEveryBodyFits) {
  const Pending pending = pendingWork(2, 40, true);
  // The mend is needed: the batch the limits alone allow is over the body limit.
  ActivityEpisodeSyncRequest full;
  full.deletedEpisodeIds = pending.deletions;
  full.episodes.assign(pending.items.begin(), pending.items.begin() + 18);
  ASSERT_GT(TallyvaneActivity::syncRequestBody(full).size(), TallyvaneActivity::maximumRequestBytes);

  const std::vector<ActivityEpisodeSyncRequest> batches = drain(pending);
  ASSERT_FALSE(batches.empty());
  EXPECT_EQ(batches.front().deletedEpisodeIds, pending.deletions);
  std::vector<Uuid> sentItems;
  for (const ActivityEpisodeSyncRequest& batch : batches) {
    EXPECT_LE(TallyvaneActivity::syncRequestBody(batch).size(), TallyvaneActivity::maximumRequestBytes);
    EXPECT_FALSE(batch.episodes.empty());
    for (const ActivityEpisodeSyncItem& sent : batch.episodes) {
      sentItems.push_back(sent.episodeId());
    }
  }
  for (std::size_t index = 1; index < batches.size(); ++index) {
    EXPECT_TRUE(batches[index].deletedEpisodeIds.empty());
  }
  std::vector<Uuid> expected;
  for (const ActivityEpisodeSyncItem& pendingItem : pending.items) {
    expected.push_back(pendingItem.episodeId());
  }
  EXPECT_EQ(sentItems, expected);
}

TEST(ActivitySyncBatchTest, OneLongItemWithTenDeletionsFits) {
  const Pending pending = pendingWork(10, 1, true);
  const ActivityEpisodeSyncRequest request = ActivitySyncBatch::compose(pending.deletions, pending.items);
  EXPECT_EQ(request.episodes.size(), 1u);
  EXPECT_EQ(request.deletedEpisodeIds.size(), 10u);
  EXPECT_LE(TallyvaneActivity::syncRequestBody(request).size(), TallyvaneActivity::maximumRequestBytes);
}

TEST(ActivitySyncBatchTest, NextReadsTheStoresPendingWork) {
  testing::TemporaryFolder folder;
  ActivityStore store(folder / "store");
  const Pending pending = pendingWork(12, 0, false);
  store.deleteEpisodes(pending.deletions);

  const ActivityEpisodeSyncRequest first = ActivitySyncBatch::next(store);
  EXPECT_EQ(first.deletedEpisodeIds.size(), 10u);
  EXPECT_TRUE(first.episodes.empty());
  store.acknowledgeEpisodeDeletions(first.deletedEpisodeIds);
  EXPECT_EQ(ActivitySyncBatch::next(store).deletedEpisodeIds.size(), 2u);
}

}  // namespace
}  // namespace tallyvane
