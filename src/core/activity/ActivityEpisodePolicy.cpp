#include "activity/ActivityEpisodePolicy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace tallyvane::ActivityEpisodePolicy {
namespace {

bool isHidden(TrackingDisposition disposition) {
  return disposition == TrackingDisposition::idle || disposition == TrackingDisposition::privateActivity ||
         disposition == TrackingDisposition::unavailable;
}

// Uuid orders its bytes lexicographically, which is exactly the order of the upper-case text
// ("0"-"9" before "A"-"F", hyphens at fixed places), so ties are broken without building strings.
bool canonicalLess(const Uuid& a, const Uuid& b) {
  return a < b;
}

// Merges intervals of positive length, already stably sorted by start, onto `out`.
template <class Iterator, class IntervalOf>
void appendMerged(Iterator first, Iterator last, IntervalOf intervalOf, std::vector<DateInterval>& out) {
  const std::size_t base = out.size();
  for (; first != last; ++first) {
    const DateInterval interval = intervalOf(*first);
    if (out.size() > base && interval.start <= out.back().end) {
      out.back().end = max(out.back().end, interval.end);
    } else {
      out.push_back(interval);
    }
  }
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

// Observation identifiers to small indices, in order of first appearance: open addressing over
// a power-of-two table, so a week of slices is grouped without sorting by identifier.
class ObservationIndex {
 public:
  static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

  explicit ObservationIndex(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < expected * 2) {
      capacity *= 2;
    }
    slots_.assign(capacity, none);
  }

  // The index of `id`, adding it when new.
  std::uint32_t insert(const Uuid& id) {
    std::size_t slot = home(id);
    while (slots_[slot] != none) {
      if (ids_[slots_[slot]] == id) {
        return slots_[slot];
      }
      slot = (slot + 1) & (slots_.size() - 1);
    }
    slots_[slot] = static_cast<std::uint32_t>(ids_.size());
    ids_.push_back(id);
    return slots_[slot];
  }

  std::uint32_t find(const Uuid& id) const {
    for (std::size_t slot = home(id); slots_[slot] != none; slot = (slot + 1) & (slots_.size() - 1)) {
      if (ids_[slots_[slot]] == id) {
        return slots_[slot];
      }
    }
    return none;
  }

  std::size_t size() const { return ids_.size(); }

 private:
  std::size_t home(const Uuid& id) const {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::memcpy(&high, id.bytes().data(), 8);
    std::memcpy(&low, id.bytes().data() + 8, 8);
    // Identifiers need not be random (tests and imports make sequential ones): mix all bits.
    std::uint64_t h = (high ^ (low * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
    return static_cast<std::size_t>(h) & (slots_.size() - 1);
  }

  std::vector<std::uint32_t> slots_;
  std::vector<Uuid> ids_;
};

// The time every observation's slices already hold, merged once per call: the slices are grouped
// by observation in one pass, then each group is sorted by start and merged.
class ClaimedTime {
 public:
  explicit ClaimedTime(const std::vector<ActivityEpisode>& episodes) : index_(sliceCount(episodes)) {
    // Zero-length and backwards slices claim nothing.
    auto claims = [](const ActivityEpisodeInterval& slice) { return slice.end > slice.start; };

    // Counting sort by observation: count, then place each slice from the back of its group so
    // that each group keeps its slices in their given order.
    std::vector<std::uint32_t> bounds;
    for (const auto& episode : episodes) {
      for (const auto& slice : episode.intervals) {
        if (claims(slice)) {
          const std::uint32_t group = index_.insert(slice.observationID);
          if (group == bounds.size()) {
            bounds.push_back(0);
          }
          ++bounds[group];
        }
      }
    }
    bounds.push_back(0);
    std::uint32_t total = 0;
    for (std::uint32_t& bound : bounds) {
      total += bound;
      bound = total;  // one past the end of the group
    }
    intervals_.resize(total);
    for (auto episode = episodes.rbegin(); episode != episodes.rend(); ++episode) {
      for (auto slice = episode->intervals.rbegin(); slice != episode->intervals.rend(); ++slice) {
        if (claims(*slice)) {
          intervals_[--bounds[index_.find(slice->observationID)]] = slice->dateInterval();
        }
      }
    }

    // Each group sorted by start and merged in place (the merge never writes ahead of its reads).
    ranges_.reserve(index_.size());
    for (std::size_t group = 0; group < index_.size(); ++group) {
      const auto first = intervals_.begin() + bounds[group];
      const auto last = intervals_.begin() + bounds[group + 1];
      std::stable_sort(first, last,
                       [](const DateInterval& a, const DateInterval& b) { return a.start < b.start; });
      auto out = first;
      for (auto it = first + 1; it < last; ++it) {
        if (it->start <= out->end) {
          out->end = max(out->end, it->end);
        } else {
          *++out = *it;
        }
      }
      ranges_.emplace_back(bounds[group], first == last ? bounds[group] : bounds[group] + 1 + (out - first));
    }
  }

  // The uncovered parts of `interval` for one observation.
  void appendUnclaimed(const Uuid& observationID, DateInterval interval,
                       std::vector<DateInterval>& out) const {
    const std::uint32_t group = index_.find(observationID);
    if (group == ObservationIndex::none) {
      appendUncovered(nullptr, nullptr, interval, out);
      return;
    }
    const auto [begin, end] = ranges_[group];
    appendUncovered(intervals_.data() + begin, intervals_.data() + end, interval, out);
  }

 private:
  static std::size_t sliceCount(const std::vector<ActivityEpisode>& episodes) {
    std::size_t count = 0;
    for (const auto& episode : episodes) {
      count += episode.intervals.size();
    }
    return count;
  }

  ObservationIndex index_;
  std::vector<DateInterval> intervals_;                          // merged, grouped by observation
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_;  // per observation, into intervals_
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
      if (isHidden(observation.effectiveDisposition()) || !(observation.end > observation.start)) {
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
      return canonicalLess(a.observation->id, b.observation->id);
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
      return canonicalLess(a.id, b.id);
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
  appendMerged(
      positive.begin(), positive.end(), [](const DateInterval& i) { return i; }, merged);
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
