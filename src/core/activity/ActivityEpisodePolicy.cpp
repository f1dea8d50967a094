#include "activity/ActivityEpisodePolicy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "activity/HeldTime.h"
#include "foundation/DateIntervals.h"

namespace tallyvane::ActivityEpisodePolicy {
namespace {

bool isHidden(TrackingDisposition disposition) {
  return disposition == TrackingDisposition::idle || disposition == TrackingDisposition::privateActivity ||
         disposition == TrackingDisposition::unavailable;
}

struct Piece {
  const Observation* observation;
  DateInterval range;
};

// The episode that may still grow, with what the closing tests ask of it. Its start cannot move
// while it grows (new time never lies before it), so the window is worked out once.
struct Active {
  std::size_t index;
  Date start;
  Date end;
  Date windowEnd;
  std::optional<DateInterval> day;
};

class Reconciler {
 public:
  Reconciler(std::vector<ActivityEpisode> episodes, const Calendar& calendar, const UuidGenerator& newID)
      : episodes_(std::move(episodes)), calendar_(calendar), newID_(newID) {}

  std::vector<ActivityEpisode> run(const std::vector<Observation>& observations, Date now, bool closing) {
    queueAllButLastCollecting();
    placePieces(piecesOf(observations));
    if (active_ && (closing || now >= active_->windowEnd || now - active_->end >= inactivityDuration)) {
      closeActive();
    }
    return sortedEpisodes();
  }

 private:
  void queueAllButLastCollecting() {
    std::vector<std::pair<Date, std::size_t>> collecting;
    for (std::size_t i = 0; i < episodes_.size(); ++i) {
      if (episodes_[i].state == ActivityEpisodeState::collecting) {
        collecting.emplace_back(episodes_[i].start(), i);
      }
    }
    if (collecting.empty()) {
      return;
    }
    // Equal starts keep their input order: the later one stays active.
    std::stable_sort(collecting.begin(), collecting.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i + 1 < collecting.size(); ++i) {
      episodes_[collecting[i].second].state = ActivityEpisodeState::queued;
    }
    const std::size_t last = collecting.back().second;
    activate(last, collecting.back().first, episodes_[last].end());
  }

  std::vector<Piece> piecesOf(const std::vector<Observation>& observations) const {
    const HeldTime claimed(episodes_);
    std::vector<Piece> pieces;
    std::vector<DateInterval> unclaimed;
    for (const auto& observation : observations) {
      if (!takesTimeOf(observation)) {
        continue;
      }
      unclaimed.clear();
      claimed.appendUnheld(observation.id, {observation.start, observation.end}, unclaimed);
      for (const DateInterval& range : unclaimed) {
        pieces.push_back({&observation, range});
      }
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
      if (a.range.start != b.range.start) {
        return a.range.start < b.range.start;
      }
      return a.observation->id < b.observation->id;
    });
    return pieces;
  }

  void placePieces(const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
      const Uuid& observationID = piece.observation->id;
      Date cursor = piece.range.start;
      while (cursor < piece.range.end) {
        if (active_ && shouldClose(cursor, observationID)) {
          closeActive();
        }
        Date chunkEnd;
        if (!active_) {
          const std::optional<DateInterval> day = calendar_.dayInterval(cursor);
          const Date windowEnd = min(cursor + windowDuration, day ? day->end : Date::distantFuture());
          chunkEnd = min(piece.range.end, windowEnd);
          // Only reachable at the very end of representable time; never loop without progress.
          if (!(chunkEnd > cursor)) {
            break;
          }
          episodes_.push_back(ActivityEpisode::make(newID_(), {{observationID, cursor, chunkEnd}},
                                                    ActivityEpisodeState::collecting));
          active_ = Active{episodes_.size() - 1, cursor, chunkEnd, windowEnd, day};
        } else {
          chunkEnd = min(piece.range.end, active_->windowEnd);
          grow(episodes_[active_->index], observationID, cursor, chunkEnd);
          active_->end = max(active_->end, chunkEnd);
        }
        cursor = chunkEnd;
        if (cursor >= active_->windowEnd) {
          closeActive();
        }
      }
    }
  }

  bool shouldClose(Date cursor, const Uuid& observationID) const {
    const Active& active = *active_;
    if (cursor < active.start || cursor >= active.windowEnd || cursor - active.end >= inactivityDuration) {
      return true;
    }
    const bool sameDay = active.day ? (active.day->start <= cursor && cursor < active.day->end)
                                    : calendar_.isSameDay(cursor, active.start);
    if (!sameDay) {
      return true;
    }
    // A slice of this observation that ended earlier means the observation was interrupted by
    // time placed elsewhere; its continuation starts afresh.
    for (const auto& slice : episodes_[active.index].intervals) {
      if (slice.observationID == observationID && slice.end < cursor) {
        return true;
      }
    }
    return false;
  }

  static void grow(ActivityEpisode& episode, const Uuid& observationID, Date cursor, Date chunkEnd) {
    for (auto& slice : episode.intervals) {
      if (slice.observationID == observationID) {
        slice.end = max(slice.end, chunkEnd);
        return;
      }
    }
    episode.intervals.push_back({observationID, cursor, chunkEnd});
  }

  void activate(std::size_t index, Date start, Date end) {
    const std::optional<DateInterval> day = calendar_.dayInterval(start);
    const Date windowEnd = min(start + windowDuration, day ? day->end : Date::distantFuture());
    active_ = Active{index, start, end, windowEnd, day};
  }

  void closeActive() {
    if (active_) {
      episodes_[active_->index].state = ActivityEpisodeState::queued;
      active_.reset();
    }
  }

  std::vector<ActivityEpisode> sortedEpisodes() {
    struct Key {
      Date start;
      Uuid id;
      std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(episodes_.size());
    for (std::size_t i = 0; i < episodes_.size(); ++i) {
      keys.push_back({episodes_[i].start(), episodes_[i].id, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
      if (a.start != b.start) {
        return a.start < b.start;
      }
      return a.id < b.id;
    });
    std::vector<ActivityEpisode> sorted;
    sorted.reserve(episodes_.size());
    for (const Key& key : keys) {
      sorted.push_back(std::move(episodes_[key.index]));
    }
    return sorted;
  }

  std::vector<ActivityEpisode> episodes_;
  const Calendar& calendar_;
  const UuidGenerator& newID_;
  std::optional<Active> active_;
};

}  // namespace

bool takesTimeOf(const Observation& observation) {
  // An implausible span (damaged data) is left out: cutting it into windows would never end.
  return !isHidden(observation.effectiveDisposition()) && observation.end > observation.start &&
         observation.hasPlausibleTimes();
}

double deferralDelay(std::int64_t attempts, ActivityEpisodeRetryKind kind, std::optional<double> retryAfter) {
  if (kind != ActivityEpisodeRetryKind::processing) {
    return summaryBackoff.delay(0, retryAfter);
  }
  if (attempts >= maximumAttempts) {
    return retryCycleDelay;
  }
  return summaryBackoff.delay(std::max<std::int64_t>(attempts - 1, 0), retryAfter);
}

std::vector<ActivityEpisode> reconcile(std::vector<ActivityEpisode> episodes,
                                       const std::vector<Observation>& observations, Date now, bool closing,
                                       const Calendar& calendar, const UuidGenerator& newID) {
  return Reconciler(std::move(episodes), calendar, newID).run(observations, now, closing);
}

}  // namespace tallyvane::ActivityEpisodePolicy
