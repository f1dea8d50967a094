#include "store/EpisodeSyncItems.h"

#include <algorithm>
#include <utility>

namespace tallyvane {

namespace {

bool sameApartFromSync(const ActivityEpisode& a, const ActivityEpisode& b) {
  if (a.syncedFingerprint == b.syncedFingerprint) {
    return a == b;
  }
  ActivityEpisode copy = b;
  copy.syncedFingerprint = a.syncedFingerprint;
  return a == copy;
}

bool isAccepted(const ActivityEpisode& episode, const std::optional<std::string>& fingerprint) {
  return fingerprint && episode.syncedFingerprint && *episode.syncedFingerprint == *fingerprint;
}

}  // namespace

std::optional<ActivityEpisodeSyncItem> EpisodeSyncItems::describe(const ActivityEpisode& episode,
                                                                  const Observations& stored) {
  std::vector<Observation> held;
  for (const Uuid& id : episode.observationIDs()) {
    const auto found = stored.find(id);
    if (found == stored.end()) {
      return std::nullopt;
    }
    held.push_back(*found->second);
  }
  return ActivityEpisodeSyncItem::make(episode, held);
}

void EpisodeSyncItems::observationChanged(const Uuid& id) {
  if (!entries_.empty()) {
    changedObservations_.insert(id);
  }
}

void EpisodeSyncItems::clear() {
  entries_.clear();
  changedObservations_.clear();
}

std::shared_ptr<const EpisodeSyncItems::Entry> EpisodeSyncItems::keptFor(
    const std::shared_ptr<const ActivityEpisode>& episode, const ObservationProbe& changed) const {
  const auto found = entries_.find(episode->id);
  if (found == entries_.end()) {
    return nullptr;
  }
  const Entry& entry = *found->second;
  if (entry.episode != episode && !sameApartFromSync(*entry.episode, *episode)) {
    return nullptr;
  }
  if (changed.holdsAny(episode->intervals)) {
    return nullptr;
  }
  if (entry.fingerprint && !entry.item && !isAccepted(*episode, entry.fingerprint)) {
    // Accepted once, no longer: the item was not kept.
    return nullptr;
  }
  if (entry.episode == episode && (!entry.item || !isAccepted(*episode, entry.fingerprint))) {
    return found->second;
  }
  auto updated = std::make_shared<Entry>(entry);
  updated->episode = episode;
  if (isAccepted(*episode, entry.fingerprint)) {
    updated->item.reset();
  }
  return updated;
}

std::shared_ptr<const EpisodeSyncItems::Entry> EpisodeSyncItems::build(
    const std::shared_ptr<const ActivityEpisode>& episode, const Observations& stored) {
  auto entry = std::make_shared<Entry>();
  entry->episode = episode;
  std::optional<ActivityEpisodeSyncItem> item = describe(*episode, stored);
  if (item) {
    ++built_;
    entry->fingerprint = item->fingerprint();
    if (!isAccepted(*episode, entry->fingerprint)) {
      entry->item = std::move(item);
    }
  }
  return entry;
}

std::vector<const ActivityEpisodeSyncItem*> EpisodeSyncItems::pending(const EpisodeList& ordered,
                                                                      const Observations& stored) {
  // Built aside and swapped in whole: a failure leaves the kept entries and changes as they were.
  std::unordered_map<Uuid, std::shared_ptr<const Entry>> next;
  std::vector<const ActivityEpisodeSyncItem*> result;
  const ObservationProbe changed(changedObservations_);
  for (auto it = ordered.end(); it != ordered.begin();) {
    const std::shared_ptr<const ActivityEpisode>& episode = (--it).shared();
    if (episode->state != ActivityEpisodeState::complete) {
      continue;
    }
    std::shared_ptr<const Entry> entry = keptFor(episode, changed);
    if (!entry) {
      entry = build(episode, stored);
    }
    if (entry->item) {
      result.push_back(&*entry->item);
    }
    next.insert_or_assign(episode->id, std::move(entry));
  }
  entries_ = std::move(next);
  changedObservations_.clear();
  return result;
}

}  // namespace tallyvane
