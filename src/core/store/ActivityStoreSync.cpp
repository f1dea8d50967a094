#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "store/ActivityStore.h"

namespace tallyvane {

namespace {

std::string sentKey(const ActivityEpisodeSyncItem& item, const std::string& fingerprint) {
  return item.episodeId().string() + ":" + fingerprint;
}

}  // namespace

std::vector<Uuid> ActivityStore::pendingEpisodeDeletions(std::size_t limit) {
  const std::lock_guard lock(mutex_);
  std::vector<Uuid> candidates = deletionQueueLocked();
  for (const DeletedActivityEpisode& record : deletedEpisodesLocked()) {
    if (!record.acknowledged) {
      candidates.push_back(record.id);
    }
  }
  std::vector<Uuid> pending;
  std::unordered_set<Uuid> seen;
  for (const Uuid& id : candidates) {
    if (pending.size() == limit) {
      break;
    }
    if (seen.insert(id).second) {
      pending.push_back(id);
    }
  }
  return pending;
}

std::vector<ActivityEpisodeSyncItem> ActivityStore::pendingEpisodeSync(std::size_t limit) {
  const std::lock_guard lock(mutex_);
  const ObservationCache& observations = observationsLocked();
  const EpisodeList ordered = orderedEpisodesLocked();

  // Every complete episode's item is looked at, newest first, before the list is cut (only those
  // that changed are built again). An episode whose observations are not all stored is left out;
  // any other failure to describe one fails the whole listing rather than being skipped unnoticed.
  std::vector<ActivityEpisodeSyncItem> result;
  std::unordered_set<Uuid> fresh;
  for (const ActivityEpisodeSyncItem* item : syncItems_.pending(ordered, observations)) {
    fresh.insert(item->episodeId());
    if (result.size() < limit) {
      result.push_back(*item);
    }
  }

  std::unordered_set<Uuid> deleted;
  for (const DeletedActivityEpisode& record : deletedEpisodesLocked()) {
    deleted.insert(record.id);
  }
  for (const Uuid& id : deletionQueueLocked()) {
    deleted.insert(id);
  }
  for (ActivityEpisodeSyncItem& item : syncOutboxLocked()) {
    if (!fresh.contains(item.episodeId()) && !deleted.contains(item.episodeId())) {
      result.push_back(std::move(item));
    }
  }
  if (result.size() > limit) {
    result.erase(result.begin() + static_cast<std::ptrdiff_t>(limit), result.end());
  }
  return result;
}

void ActivityStore::markEpisodesSynced(const std::vector<ActivityEpisodeSyncItem>& items) {
  const std::lock_guard lock(mutex_);
  const EpisodeCache& cache = episodeCacheLocked();
  std::unordered_set<std::string> sent;
  std::vector<ActivityEpisode> changed;
  for (const ActivityEpisodeSyncItem& item : items) {
    const std::string fingerprint = item.fingerprint();
    sent.insert(sentKey(item, fingerprint));
    // The fingerprint of what was sent, not of the episode now: an episode that changed while the
    // request was under way stays pending.
    const auto found = cache.find(item.episodeId());
    if (found == cache.end()) {
      continue;
    }
    ActivityEpisode episode = *found->second;
    episode.syncedFingerprint = fingerprint;
    // An item sent twice in one list is written once, with the last fingerprint, as before.
    std::erase_if(changed, [&](const ActivityEpisode& earlier) { return earlier.id == episode.id; });
    changed.push_back(std::move(episode));
  }
  saveEpisodesLocked(changed);
  std::vector<ActivityEpisodeSyncItem> outbox = syncOutboxLocked();
  const std::size_t sentCount = std::erase_if(outbox, [&](const ActivityEpisodeSyncItem& item) {
    return sent.contains(sentKey(item, item.fingerprint()));
  });
  saveSyncOutboxLocked(outbox, sentCount > 0);
}

void ActivityStore::acknowledgeEpisodeDeletions(const std::vector<Uuid>& ids) {
  const std::lock_guard lock(mutex_);
  const std::unordered_set<Uuid> acknowledged(ids.begin(), ids.end());

  // Each bookkeeping file is written only when its content changes.
  std::vector<ActivityEpisodeSyncItem> outbox = syncOutboxLocked();
  const std::size_t dropped = std::erase_if(
      outbox, [&](const ActivityEpisodeSyncItem& item) { return acknowledged.contains(item.episodeId()); });
  saveSyncOutboxLocked(outbox, dropped > 0);

  std::vector<DeletedActivityEpisode> records = deletedEpisodesLocked();
  bool recordsChanged = false;
  for (DeletedActivityEpisode& record : records) {
    if (acknowledged.contains(record.id) && !record.acknowledged) {
      record.acknowledged = true;
      recordsChanged = true;
    }
  }
  saveDeletedEpisodesLocked(records, recordsChanged);

  std::vector<Uuid> queue = deletionQueueLocked();
  const std::size_t dequeued =
      std::erase_if(queue, [&](const Uuid& id) { return acknowledged.contains(id); });
  saveDeletionQueueLocked(queue, dequeued > 0);
}

void ActivityStore::archiveUnsyncedEpisodes(Date cutoff) {
  const std::lock_guard lock(mutex_);
  archiveUnsyncedEpisodesLocked(cutoff);
}

void ActivityStore::archiveUnsyncedEpisodesLocked(Date cutoff) {
  const ObservationCache& observations = observationsLocked();
  std::vector<ActivityEpisodeSyncItem> outbox = syncOutboxLocked();
  std::unordered_set<Uuid> archived;
  for (const ActivityEpisodeSyncItem& item : outbox) {
    archived.insert(item.episodeId());
  }
  const std::size_t archivedCount = outbox.size();
  const EpisodeList ordered = orderedEpisodesLocked();
  for (const ActivityEpisode& episode : ordered) {
    if (episode.state != ActivityEpisodeState::complete || !(episode.end() < cutoff) ||
        archived.contains(episode.id)) {
      continue;
    }
    std::optional<ActivityEpisodeSyncItem> item = EpisodeSyncItems::describe(episode, observations);
    if (!item || (episode.syncedFingerprint && *episode.syncedFingerprint == item->fingerprint())) {
      continue;
    }
    outbox.push_back(std::move(*item));
  }
  saveSyncOutboxLocked(outbox, outbox.size() != archivedCount);
}

}  // namespace tallyvane
