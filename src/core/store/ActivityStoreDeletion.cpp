#include "store/ActivityStore.h"

#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <unordered_set>

#include "activity/ActivityEpisodePolicy.h"
#include "activity/HeldTime.h"
#include "foundation/AtomicFile.h"
#include "foundation/Files.h"
#include "foundation/StrictJson.h"
#include "store/ActivityStoreFiles.h"

namespace tallyvane {

namespace fs = std::filesystem;
using namespace ActivityStoreFiles;

namespace {

template <class Item, class Encode>
std::string encodeList(const std::vector<Item>& items, Encode encode) {
  Json list = Json::array();
  for (const Item& item : items) {
    list.push_back(encode(item));
  }
  return StrictJson::dumpCompact(list);
}

// Whether a bookkeeping file must be written: its content changed, or it is not there yet (an
// operation that looked at it leaves it in place, as it always did). An unchanged file is left
// alone, so an operation with nothing to do flushes nothing.
bool needsWrite(const fs::path& path, bool changed) {
  return changed || !AtomicFile::isRegularFile(path);
}

}  // namespace

// Bookkeeping files

std::vector<Uuid> ActivityStore::deletionQueueLocked() const {
  return readList<Uuid>(bookkeeping_, root_ / deletionQueueFile, StrictJson::asUuid);
}

std::vector<ActivityEpisodeSyncItem> ActivityStore::syncOutboxLocked() const {
  return readList<ActivityEpisodeSyncItem>(bookkeeping_, root_ / syncOutboxFile,
                                           ActivityEpisodeSyncItem::fromJson);
}

void ActivityStore::saveDeletedEpisodesLocked(const std::vector<DeletedActivityEpisode>& records,
                                              bool changed) {
  if (needsWrite(root_ / deletedEpisodesFile, changed)) {
    bookkeeping_.forget(root_ / deletedEpisodesFile);
    AtomicFile::write(
        root_ / deletedEpisodesFile,
        encodeList(records, [](const DeletedActivityEpisode& record) { return record.toJson(); }));
  }
}

void ActivityStore::saveDeletionQueueLocked(const std::vector<Uuid>& queue, bool changed) {
  if (needsWrite(root_ / deletionQueueFile, changed)) {
    bookkeeping_.forget(root_ / deletionQueueFile);
    AtomicFile::write(root_ / deletionQueueFile, encodeList(queue, StrictJson::fromUuid));
  }
}

void ActivityStore::saveSyncOutboxLocked(const std::vector<ActivityEpisodeSyncItem>& outbox, bool changed) {
  if (needsWrite(root_ / syncOutboxFile, changed)) {
    bookkeeping_.forget(root_ / syncOutboxFile);
    AtomicFile::write(root_ / syncOutboxFile,
                      encodeList(outbox, [](const ActivityEpisodeSyncItem& item) { return item.toJson(); }));
  }
}

ObservationList ActivityStore::observationListLocked() {
  return newestFirstLocked();
}

// Deleting episodes

void ActivityStore::deleteEpisodes(const std::vector<Uuid>& ids) {
  const std::lock_guard lock(mutex_);
  std::vector<Uuid> requested;
  std::unordered_set<Uuid> requestedSet;
  for (const Uuid& id : ids) {
    if (requestedSet.insert(id).second) {
      requested.push_back(id);
    }
  }

  // Our own reference keeps the list alive while the steps below change the store's episodes.
  const EpisodeList live = orderedEpisodesLocked();

  // Each bookkeeping file is written only when its content changes.
  std::vector<DeletedActivityEpisode> records = deletedEpisodesLocked();
  const std::size_t recordCount = records.size();
  std::unordered_set<Uuid> recorded;
  for (const DeletedActivityEpisode& record : records) {
    recorded.insert(record.id);
  }
  for (const ActivityEpisode& episode : live) {
    if (requestedSet.contains(episode.id) && recorded.insert(episode.id).second) {
      records.push_back({episode.id, episode.intervals, false});
    }
  }
  saveDeletedEpisodesLocked(records, records.size() != recordCount);

  std::unordered_set<Uuid> deletedSet = recorded;
  deletedSet.insert(requestedSet.begin(), requestedSet.end());

  std::vector<Uuid> queue = deletionQueueLocked();
  const std::size_t queueLength = queue.size();
  for (const Uuid& id : requested) {
    if (std::find(queue.begin(), queue.end(), id) == queue.end()) {
      queue.push_back(id);
    }
  }
  saveDeletionQueueLocked(queue, queue.size() != queueLength);

  std::vector<ActivityEpisodeSyncItem> outbox = syncOutboxLocked();
  const std::size_t dropped = std::erase_if(
      outbox, [&](const ActivityEpisodeSyncItem& item) { return deletedSet.contains(item.episodeId()); });
  saveSyncOutboxLocked(outbox, dropped > 0);

  for (const Uuid& id : requested) {
    Files::removeIfPresent(episodePath(id));
    eraseEpisodeLocked(id);
  }

  std::unordered_set<Uuid> referenced;
  for (const ActivityEpisode& episode : live) {
    if (!requestedSet.contains(episode.id)) {
      for (const Uuid& id : episode.observationIDs()) {
        referenced.insert(id);
      }
    }
  }
  std::vector<ActivityEpisode> deletedTime;
  std::unordered_set<Uuid> touched;
  for (const DeletedActivityEpisode& record : records) {
    deletedTime.push_back(ActivityEpisode::make(record.id, record.intervals, ActivityEpisodeState::queued));
    for (const ActivityEpisodeInterval& interval : record.intervals) {
      touched.insert(interval.observationID);
    }
  }
  const HeldTime covered(deletedTime);

  // An observation goes only when no remaining episode holds it and deleted time covers all of it:
  // anything else would take away time the user still sees.
  for (const Observation& observation : observationListLocked()) {
    if (referenced.contains(observation.id) || !touched.contains(observation.id)) {
      continue;
    }
    if (covered.holdsAll(observation.id, {observation.start, observation.end})) {
      deleteObservationLocked(observation, false);
    }
  }
}

void ActivityStore::removeEpisodes(const Uuid& containing, bool propagate) {
  const std::lock_guard lock(mutex_);
  removeEpisodesLocked(containing, propagate);
}

void ActivityStore::removeEpisodesLocked(const Uuid& containing, bool propagate) {
  if (!cachedEpisodes_) {
    episodeCacheLocked();
  }
  // Retention calls this once per old observation: look through the cached episodes in place and
  // build the ordered list only of those that hold the observation.
  std::vector<const ActivityEpisode*> holders;
  for (const auto& [id, episode] : *cachedEpisodes_) {
    if (std::any_of(
            episode->intervals.begin(), episode->intervals.end(),
            [&](const ActivityEpisodeInterval& interval) { return interval.observationID == containing; })) {
      holders.push_back(episode.get());
    }
  }
  if (holders.empty()) {
    return;
  }
  std::vector<ActivityEpisode> ordered;
  for (const ActivityEpisode* episode : holders) {
    ordered.push_back(*episode);
  }
  for (const DeletedActivityEpisode& record : deletedEpisodesLocked()) {
    eraseEpisodeLocked(record.id);
    std::erase_if(ordered, [&](const ActivityEpisode& episode) { return episode.id == record.id; });
  }
  std::sort(ordered.begin(), ordered.end(), [](const ActivityEpisode& a, const ActivityEpisode& b) {
    return a.start() != b.start() ? a.start() < b.start() : a.id < b.id;
  });

  // The queue names every removed episode before any of their files goes.
  if (propagate && !ordered.empty()) {
    std::vector<Uuid> queue = deletionQueueLocked();
    const std::size_t queueLength = queue.size();
    for (const ActivityEpisode& episode : ordered) {
      if (std::find(queue.begin(), queue.end(), episode.id) == queue.end()) {
        queue.push_back(episode.id);
      }
    }
    saveDeletionQueueLocked(queue, queue.size() != queueLength);
  }
  for (const ActivityEpisode& episode : ordered) {
    AtomicFile::removeFile(episodePath(episode.id));
    eraseEpisodeLocked(episode.id);
  }
}

// Deleting observations

void ActivityStore::deleteObservation(const Observation& observation, bool propagate) {
  const std::lock_guard lock(mutex_);
  deleteObservationLocked(observation, propagate);
}

void ActivityStore::deleteObservationLocked(const Observation& observation, bool propagate) {
  removeEpisodesLocked(observation.id, propagate);
  removeScreenshotLocked(observation);
  AtomicFile::removeFile(recordPath(observation.id));
  if (cached_) {
    if (const auto found = cached_->find(observation.id); found != cached_->end()) {
      std::shared_ptr<const Observation> previous = std::move(found->second);
      cached_->erase(found);
      syncItems_.observationChanged(observation.id);
      heldTimeChangedLocked(observation.id);
      newestFirst_.changed(observation.id, std::move(previous));
    }
    recordFileOf_.erase(observation.id);
  }
}

void ActivityStore::markPrivate(const Uuid& id) {
  const std::lock_guard lock(mutex_);
  const ObservationCache& cache = observationsLocked();
  const auto found = cache.find(id);
  if (found == cache.end()) {
    return;
  }
  const Observation stored = *found->second;
  removeEpisodesLocked(id, true);
  removeScreenshotLocked(stored);

  Observation blank;
  blank.id = stored.id;
  blank.start = stored.start;
  blank.end = stored.end;
  blank.application = "Private activity";
  blank.disposition = TrackingDisposition::privateActivity;
  blank.attempts = 0;
  saveLocked(blank);
}

// Deletion records

void ActivityStore::pruneDeletedEpisodes(Date cutoff) {
  const std::lock_guard lock(mutex_);
  pruneDeletedEpisodesLocked(cutoff);
}

void ActivityStore::pruneDeletedEpisodesLocked(Date cutoff) {
  const ObservationCache& present = observationsLocked();
  std::vector<DeletedActivityEpisode> records = deletedEpisodesLocked();
  const std::size_t dropped = std::erase_if(records, [&](const DeletedActivityEpisode& record) {
    if (!record.acknowledged) {
      return false;
    }
    Date end = Date::distantPast();
    for (const ActivityEpisodeInterval& interval : record.intervals) {
      end = std::max(end, interval.end);
      if (present.contains(interval.observationID)) {
        return false;
      }
    }
    return end < cutoff;
  });
  saveDeletedEpisodesLocked(records, dropped > 0);
}

}  // namespace tallyvane
