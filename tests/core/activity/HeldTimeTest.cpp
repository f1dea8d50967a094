#include "activity/HeldTime.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/NumberedUuid.h"

namespace tallyvane {
namespace {

TEST(HeldTimeTest, AnswersWhatTheSlicesOfEachObservationLeaveUnheld) {
  const Uuid once = numberedUuid(1, 1);
  const Uuid twice = numberedUuid(1, 2);
  const Uuid empty = numberedUuid(1, 3);
  const Uuid never = numberedUuid(1, 4);
  const std::vector<ActivityEpisode> episodes = {
      ActivityEpisode::make(numberedUuid(2, 1), {{once, Date(0), Date(10)}, {twice, Date(20), Date(30)}},
                            ActivityEpisodeState::queued),
      ActivityEpisode::make(numberedUuid(2, 2), {{twice, Date(30), Date(40)}, {empty, Date(5), Date(5)}},
                            ActivityEpisodeState::complete),
  };
  const HeldTime held(episodes);

  const struct {
    Uuid observation;
    DateInterval interval;
    std::vector<DateInterval> unheld;
  } cases[] = {
      {once, {Date(0), Date(10)}, {}},
      {once, {Date(-5), Date(15)}, {{Date(-5), Date(0)}, {Date(10), Date(15)}}},
      {twice, {Date(20), Date(40)}, {}},  // touching slices of two episodes merge
      {twice, {Date(15), Date(45)}, {{Date(15), Date(20)}, {Date(40), Date(45)}}},
      {empty, {Date(0), Date(10)}, {{Date(0), Date(10)}}},  // a zero-length slice holds nothing
      {never, {Date(0), Date(10)}, {{Date(0), Date(10)}}},
      {never, {Date(7), Date(7)}, {}},
  };
  for (const auto& c : cases) {
    std::vector<DateInterval> unheld;
    held.appendUnheld(c.observation, c.interval, unheld);
    EXPECT_EQ(unheld, c.unheld) << c.observation.string() << " "
                                << c.interval.start.secondsSinceReferenceDate();
    EXPECT_EQ(held.holdsAll(c.observation, c.interval), c.unheld.empty());
  }
}

}  // namespace
}  // namespace tallyvane
