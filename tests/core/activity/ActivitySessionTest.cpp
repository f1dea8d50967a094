#include "activity/ActivitySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EpisodeFixtures.h"
#include "activity/DayCalendarItem.h"

namespace tallyvane {
namespace {

using namespace episodefixtures;

static_assert(DayCalendarItem<ActivitySession>);

const DateInterval day{utc(0, 0), utc(24, 0)};

ActivityEpisode span(int n, Date start, Date end) {
  return episode(id(n), {{id(n), start, end}});
}

std::vector<std::vector<Uuid>> groupedIDs(const std::vector<ActivityEpisode>& episodes) {
  std::vector<std::vector<Uuid>> result;
  for (const ActivitySession& session :
       ActivitySession::group(episodes, day, ActivitySession::maximumPresentationSpan, 120)) {
    result.emplace_back();
    for (const ActivityEpisode& e : session.episodes()) {
      result.back().push_back(e.id);
    }
  }
  return result;
}

TEST(ActivitySessionTest, SplitsAtGapsOverTheLimitAndSpansOverTheLimit) {
  const ActivityEpisode a = span(0xA, utc(9, 0), utc(9, 15));
  struct Case {
    std::string name;
    std::vector<ActivityEpisode> episodes;
    std::vector<std::vector<Uuid>> expected;
  };
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"outside the day", {span(1, utc(23, 0) - 86400, utc(23, 30) - 86400)}, {}},
      {"touching the day's edges only",
       {span(1, utc(23, 50) - 86400, utc(0, 0)), span(2, utc(24, 0), utc(24, 5)), episode(id(3), {})},
       {}},
      {"gap of 120 and span of 1200 stay together",
       {a, span(0xB, utc(9, 17), utc(9, 20))},
       {{id(0xA), id(0xB)}}},
      {"gap of 121 splits", {a, span(0xB, utc(9, 17, 1), utc(9, 20))}, {{id(0xA)}, {id(0xB)}}},
      {"span of 1201 splits", {a, span(0xB, utc(9, 16), utc(9, 20, 1))}, {{id(0xA)}, {id(0xB)}}},
      {"gap measured from the episode added last",
       {span(0xA, utc(9, 0), utc(9, 14)), span(0xB, utc(9, 1), utc(9, 2)), span(0xC, utc(9, 5), utc(9, 6))},
       {{id(0xA), id(0xB)}, {id(0xC)}}},
      {"equal starts by identifier text",
       {span(0xB, utc(9, 0), utc(9, 5)), span(2, utc(9, 0), utc(9, 1))},
       {{id(2), id(0xB)}}},
      {"crossing midnight kept whole",
       {span(1, utc(23, 55) - 86400, utc(0, 5)), span(2, utc(23, 55), utc(24, 5))},
       {{id(1)}, {id(2)}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(groupedIDs(c.episodes), c.expected) << c.name;
    std::vector<ActivityEpisode> reversed(c.episodes.rbegin(), c.episodes.rend());
    EXPECT_EQ(groupedIDs(reversed), c.expected) << c.name << " (reversed)";
  }
}

TEST(ActivitySessionTest, MembersReadTheFirstEpisodeTheLatestEndAndTheUnionOfSlices) {
  const auto sessions = ActivitySession::group(
      {span(0xB, utc(9, 1), utc(9, 2)), span(0xA, utc(9, 0), utc(9, 14)), span(0xC, utc(9, 5), utc(9, 6))},
      day, ActivitySession::maximumPresentationSpan, 120);
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].id(), id(0xA));
  EXPECT_EQ(sessions[0].start(), utc(9, 0));
  EXPECT_EQ(sessions[0].end(), utc(9, 14));
  EXPECT_EQ(sessions[0].duration(), 14 * 60);  // B's minute lies inside A

  // An episode across midnight counts whole in the day's session.
  const auto night = ActivitySession::group({span(1, utc(23, 55) - 86400, utc(0, 5))}, day, 1200, 120);
  ASSERT_EQ(night.size(), 1u);
  EXPECT_EQ(night[0].duration(), 600);
}

}  // namespace
}  // namespace tallyvane
