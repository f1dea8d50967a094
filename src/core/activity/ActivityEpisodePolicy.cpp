#include "activity/ActivityEpisodePolicy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

namespace tallyvane::ActivityEpisodePolicy {
namespace {

bool isHidden(TrackingDisposition disposition) {
  return disposition == TrackingDisposition::idle || disposition == TrackingDisposition::privateActivity ||
         disposition == TrackingDisposition::unavailable;
}

void appendUncovered(const DateInterval* covering, const DateInterval* coveringEnd, DateInterval interval,
                     std::vector<DateInterval>& out) {
  Date cursor = interval.start;
  for (; covering != coveringEnd; ++covering) {
    if (!(covering->end > cursor && covering->start < interval.end)) {
      continue;
    }
    if (covering->start > cursor) {
      out.push_back({cursor, min(covering->start, interval.end)});
    }
    cursor = max(cursor, covering->end);
    if (cursor >= interval.end) {
      break;
    }
  }
  if (cursor < interval.end) {
    out.push_back({cursor, interval.end});
  }
}

// The time every observation's slices already hold, found once per call. Most observations have
// a single slice, so the table points straight at it (a week of slices is grouped without sorting
// or copying them); only observations with several slices get a merged list of their own.
class ClaimedTime {
 public:
  explicit ClaimedTime(const std::vector<ActivityEpisode>& episodes) {
    std::size_t count = 0;
    for (const auto& episode : episodes) {
      count += episode.intervals.size();
    }
    std::size_t capacity = 16;
    while (capacity < count + count / 2) {
      capacity *= 2;
    }
    slots_.assign(capacity, nullptr);

    for (const auto& episode : episodes) {
      for (const auto& slice : episode.intervals) {
        // Zero-length and backwards slices claim nothing.
        if (!(slice.end > slice.start)) {
          continue;
        }
        const std::size_t slot = slotOf(slice.observationID);
        if (slots_[slot] == nullptr) {
          slots_[slot] = &slice;
          continue;
        }
        std::vector<DateInterval>& list = several_[slot];
        if (list.empty()) {
          list.push_back(slots_[slot]->dateInterval());
        }
        list.push_back(slice.dateInterval());
      }
    }
    for (auto& [slot, list] : several_) {
      list = unionOf(list);
    }
  }

  // The parts of `interval` that no slice of the observation holds.
  void appendUnclaimed(const Uuid& observationID, DateInterval interval,
                       std::vector<DateInterval>& out) const {
    const std::size_t slot = slotOf(observationID);
    const ActivityEpisodeInterval* first = slots_[slot];
    if (first == nullptr) {
      appendUncovered(nullptr, nullptr, interval, out);
      return;
    }
    if (const auto list = several_.find(slot); list != several_.end()) {
      appendUncovered(list->second.data(), list->second.data() + list->second.size(), interval, out);
      return;
    }
    const DateInterval only = first->dateInterval();
    appendUncovered(&only, &only + 1, interval, out);
  }

 private:
  // The slot that holds `id`'s first slice, or the empty slot where it belongs (open addressing
  // over a power-of-two table that is never more than two thirds full).
  std::size_t slotOf(const Uuid& id) const {
    const auto [high, low] = id.words();
    // Identifiers need not be random (tests and imports make sequential ones): mix all bits.
    std::uint64_t h = (high ^ (low * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>(h) & mask;
    while (slots_[slot] != nullptr && slots_[slot]->observationID != id) {
      slot = (slot + 1) & mask;
    }
    return slot;
  }

  std::vector<const ActivityEpisodeInterval*> slots_;
  std::unordered_map<std::size_t, std::vector<DateInterval>> several_;  // by slot
};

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
    const ClaimedTime claimed(episodes_);
    std::vector<Piece> pieces;
    std::vector<DateInterval> unclaimed;
    for (const auto& observation : observations) {
      // An implausible span (damaged data) is left out: cutting it into windows would never end.
      if (isHidden(observation.effectiveDisposition()) || !(observation.end > observation.start) ||
          !observation.hasPlausibleTimes()) {
        continue;
      }
      unclaimed.clear();
      claimed.appendUnclaimed(observation.id, {observation.start, observation.end}, unclaimed);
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

std::vector<DateInterval> unionOf(const std::vector<DateInterval>& intervals) {
  std::vector<DateInterval> positive;
  positive.reserve(intervals.size());
  for (const DateInterval& interval : intervals) {
    if (interval.duration() > 0) {
      positive.push_back(interval);
    }
  }
  std::stable_sort(positive.begin(), positive.end(),
                   [](const DateInterval& a, const DateInterval& b) { return a.start < b.start; });
  std::vector<DateInterval> merged;
  for (const DateInterval& interval : positive) {
    if (!merged.empty() && interval.start <= merged.back().end) {
      merged.back().end = max(merged.back().end, interval.end);
    } else {
      merged.push_back(interval);
    }
  }
  return merged;
}

std::vector<DateInterval> subtract(const std::vector<DateInterval>& covering, DateInterval interval) {
  std::vector<DateInterval> pieces;
  appendUncovered(covering.data(), covering.data() + covering.size(), interval, pieces);
  return pieces;
}

std::vector<ActivityEpisode> reconcile(std::vector<ActivityEpisode> episodes,
                                       const std::vector<Observation>& observations, Date now, bool closing,
                                       const Calendar& calendar, const UuidGenerator& newID) {
  return Reconciler(std::move(episodes), calendar, newID).run(observations, now, closing);
}

}  // namespace tallyvane::ActivityEpisodePolicy
