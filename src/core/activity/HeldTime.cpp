#include "activity/HeldTime.h"

#include <cstdint>

#include "foundation/DateIntervals.h"

namespace tallyvane {

namespace {

const ActivityEpisode& episodeOf(const ActivityEpisode& episode) {
  return episode;
}
const ActivityEpisode& episodeOf(const ActivityEpisode* episode) {
  return *episode;
}

}  // namespace

HeldTime::HeldTime(const std::vector<ActivityEpisode>& episodes) {
  index(episodes);
}

HeldTime::HeldTime(const std::vector<const ActivityEpisode*>& episodes) {
  index(episodes);
}

template <class Episodes>
void HeldTime::index(const Episodes& episodes) {
  std::size_t count = 0;
  for (const auto& episode : episodes) {
    count += episodeOf(episode).intervals.size();
  }
  std::size_t capacity = 16;
  while (capacity < count + count / 2) {
    capacity *= 2;
  }
  slots_.assign(capacity, nullptr);

  for (const auto& episode : episodes) {
    for (const auto& slice : episodeOf(episode).intervals) {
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
    list = DateIntervals::unionOf(list);
  }
}

void HeldTime::appendUnheld(const Uuid& observationID, DateInterval interval,
                            std::vector<DateInterval>& out) const {
  const std::size_t slot = slotOf(observationID);
  const ActivityEpisodeInterval* first = slots_[slot];
  if (first == nullptr) {
    DateIntervals::appendUncovered(nullptr, nullptr, interval, out);
    return;
  }
  if (const auto list = several_.find(slot); list != several_.end()) {
    DateIntervals::appendUncovered(list->second.data(), list->second.data() + list->second.size(), interval,
                                   out);
    return;
  }
  const DateInterval only = first->dateInterval();
  DateIntervals::appendUncovered(&only, &only + 1, interval, out);
}

bool HeldTime::holdsAll(const Uuid& observationID, DateInterval interval) const {
  std::vector<DateInterval> unheld;
  appendUnheld(observationID, interval, unheld);
  return unheld.empty();
}

std::size_t HeldTime::slotOf(const Uuid& id) const {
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

}  // namespace tallyvane
