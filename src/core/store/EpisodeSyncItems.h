#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "activity/Observation.h"
#include "foundation/Uuid.h"
#include "service/ActivityEpisodeSyncItem.h"
#include "store/EpisodeList.h"
#include "store/ObservationProbe.h"

namespace tallyvane {

// The sync item last built for each complete episode, kept while neither the episode (apart from
// the fingerprint the service accepted) nor an observation it names changed: the sync listing runs
// after every refresh, and describing a week of unchanged episodes each time cost more than the
// rest of the refresh. An item is kept only while the service has not accepted it; afterwards its
// fingerprint is enough.
class EpisodeSyncItems {
 public:
  using Observations = std::unordered_map<Uuid, std::shared_ptr<const Observation>>;

  // The item of one episode, built from the observations its intervals name (the builder looks at
  // no others). Nothing when one of them is no longer stored (its record was set aside as damaged,
  // or removed from outside): such an episode cannot be described.
  static std::optional<ActivityEpisodeSyncItem> describe(const ActivityEpisode& episode,
                                                         const Observations& stored);

  // The stored observation changed or went: the items naming it are built again.
  void observationChanged(const Uuid& id);
  // The observations were read again: every item is built again.
  void clear();

  // The items of the complete episodes among `ordered` (the store's order), newest first, that
  // differ from the one the service last accepted; an episode that cannot be described is left
  // out. Valid until the next call. A failure to build an item is thrown, and what was kept stays
  // as it was.
  std::vector<const ActivityEpisodeSyncItem*> pending(const EpisodeList& ordered, const Observations& stored);

  // How many items were built since this store was opened.
  std::size_t built() const { return built_; }

 private:
  struct Entry {
    std::shared_ptr<const ActivityEpisode> episode;
    // Nothing when the episode cannot be described.
    std::optional<std::string> fingerprint;
    // Only while it is not the accepted one.
    std::optional<ActivityEpisodeSyncItem> item;
  };

  // The kept entry of `episode`, if still true of it: neither the episode nor one of its observations
  // (`changed`) changed.
  std::shared_ptr<const Entry> keptFor(const std::shared_ptr<const ActivityEpisode>& episode,
                                       const ObservationProbe& changed) const;
  std::shared_ptr<const Entry> build(const std::shared_ptr<const ActivityEpisode>& episode,
                                     const Observations& stored);

  std::unordered_map<Uuid, std::shared_ptr<const Entry>> entries_;
  std::unordered_set<Uuid> changedObservations_;
  std::size_t built_ = 0;
};

}  // namespace tallyvane
