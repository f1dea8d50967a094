#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "activity/ActivityDay.h"
#include "activity/WorkProject.h"
#include "foundation/Date.h"
#include "store/EpisodeList.h"
#include "store/ObservationList.h"
#include "store/RecordIndex.h"

namespace tallyvane {

// The last built read model of one day. The calendar asks for the model on every repaint, hover
// and drag, so it is looked at again only for a new day start or a new data revision, and built
// again only when what the day holds changed: the episodes that reach into it and the
// observations their slices name (each compared by the shared record, so an unchanged one costs
// a pointer comparison), and the projects. A refresh that changes other days, or nothing, builds
// nothing. The projects alone do not count: they reach the model with the next revision. One day
// only: going back to a day seen before builds it again.
//
// The observations are found through an index of the published list by id, kept from one list to
// the next (`RecordIndex`), not by a walk over the week at each revision.
class ActivityDayCache {
 public:
  struct Lists {
    const EpisodeList& episodes;
    const ObservationList& observations;
    const std::vector<WorkProject>& projects;
  };

  const ActivityDay& day(DateInterval interval, std::int64_t revision, const Lists& lists);
  // Lets go of the index and the list it holds (the calendar left the screen): the next new
  // revision indexes the list it is given whole.
  void releaseIndex();
  // How many days were built (the benchmarks and tests count them).
  std::int64_t built() const { return built_; }

 private:
  // What a day is built from.
  struct Inputs {
    Date start;
    std::vector<std::shared_ptr<const ActivityEpisode>> episodes;
    // Each slice's observation, in the episodes' order; null where the list holds none.
    std::vector<std::shared_ptr<const Observation>> observations;
    std::vector<WorkProject> projects;
    bool operator==(const Inputs&) const = default;
  };
  Inputs inputs(DateInterval interval, const Lists& lists);

  RecordIndex<Observation> index_;
  std::optional<std::int64_t> revision_;
  std::optional<Inputs> inputs_;
  std::optional<ActivityDay> cached_;
  std::int64_t built_ = 0;
};

}  // namespace tallyvane
