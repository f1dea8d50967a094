#pragma once

#include <utility>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// A run of consecutive episodes of one day, shown as one block. Never stored: rebuilt from the
// episodes whenever a day is laid out. Always holds at least one episode.
class ActivitySession {
 public:
  // The span limit with which the day view groups episodes.
  static constexpr double maximumPresentationSpan = 1200;

  // Groups the episodes that overlap `day` (kept whole, not clipped), ordered by start and then by
  // identifier. A new session begins when an episode starts more than `maxGap` after the end of
  // the episode added last, or would stretch the session more than `maxSpan` from its start.
  static std::vector<ActivitySession> group(const std::vector<ActivityEpisode>& episodes, DateInterval day,
                                            double maxSpan, double maxGap);

  const std::vector<ActivityEpisode>& episodes() const { return episodes_; }

  // The first episode's identity and start.
  Uuid id() const { return episodes_.front().id; }
  Date start() const { return episodes_.front().start(); }
  // The latest end of any episode, which need not be the last one's.
  Date end() const;
  // Covered seconds of all slices of all episodes, shared time counted once, not clipped to the day.
  double duration() const;

  bool operator==(const ActivitySession&) const = default;

 private:
  explicit ActivitySession(std::vector<ActivityEpisode> episodes) : episodes_(std::move(episodes)) {}

  std::vector<ActivityEpisode> episodes_;
};

}  // namespace tallyvane
