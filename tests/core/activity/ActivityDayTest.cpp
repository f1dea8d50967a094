#include "activity/ActivityDay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "support/DayModelFixtures.h"

namespace tallyvane {
namespace {

using testing::classifiedObservation;
using testing::uuidNumber;

const Calendar berlin = Calendar::named("Europe/Berlin");
const DateInterval day = *berlin.dayInterval(Date::fromUnix(1772362800));  // 2026-03-01 12:00 Berlin
const Date nine = day.start + 9 * 3600;

struct Slice {
  int observation;
  double from;  // seconds after 09:00
  double to;
};

ActivityEpisode episode(int n, std::vector<Slice> slices,
                        ActivityEpisodeState state = ActivityEpisodeState::queued,
                        std::optional<std::pair<std::string, std::string>> result = std::nullopt) {
  std::vector<ActivityEpisodeInterval> intervals;
  for (const Slice& slice : slices) {
    intervals.push_back({uuidNumber(slice.observation), nine + slice.from, nine + slice.to});
  }
  ActivityEpisode made = ActivityEpisode::make(uuidNumber(1000 + n), intervals, state);
  if (result) {
    made.state = ActivityEpisodeState::complete;
    made.result = ActivityEpisodeResult{result->first, result->second, {}, "model", "1", 0, 0, nine};
  }
  return made;
}

Observation observation(int n, std::string application, std::string category = "development",
                        std::string bundleIdentifier = "", std::string windowTitle = "",
                        std::optional<std::string> projectID = std::nullopt) {
  Observation made = classifiedObservation(n, nine, nine + 15, std::move(application), std::move(category),
                                           std::move(projectID));
  made.bundleIdentifier = std::move(bundleIdentifier);
  made.windowTitle = std::move(windowTitle);
  return made;
}

ActivityDay::Block onlyBlock(const std::vector<ActivityEpisode>& episodes,
                             const std::vector<Observation>& observations,
                             const std::vector<WorkProject>& projects = {}) {
  const ActivityDay activityDay(day, episodes, observations, projects);
  EXPECT_EQ(activityDay.blocks().size(), 1u);
  return activityDay.blocks().at(0);
}

TEST(ActivityDayTest, ADayWithoutEpisodesIsEmpty) {
  const Date yesterday = day.start - 3600;
  ActivityEpisode before = ActivityEpisode::make(uuidNumber(1), {{uuidNumber(1), yesterday, day.start}},
                                                 ActivityEpisodeState::queued);
  const ActivityDay activityDay(day, {before}, {observation(1, "Editor")}, {});
  EXPECT_TRUE(activityDay.blocks().empty());
  EXPECT_TRUE(activityDay.totals().empty());
  EXPECT_EQ(activityDay.tracked(), 0);
  EXPECT_FALSE(activityDay.block(uuidNumber(1)));
}

TEST(ActivityDayTest, TitlesComeFromTheDominantSummary) {
  using State = ActivityEpisodeState;
  const struct {
    const char* name;
    std::vector<ActivityEpisode> episodes;
    std::string title;
    bool pending;
  } cases[] = {
      {"collecting without results",
       {episode(1, {{1, 0, 300}}, State::queued), episode(2, {{1, 300, 600}}, State::collecting)},
       "Gathering activity",
       true},
      {"queued and generating without results",
       {episode(1, {{1, 0, 300}}, State::queued), episode(2, {{1, 300, 600}}, State::generating)},
       "Preparing your summary",
       true},
      {"longest result wins",
       {episode(1, {{1, 0, 300}}, State::queued, {{"Short", ""}}),
        episode(2, {{1, 300, 900}}, State::queued, {{"Long", ""}}), episode(3, {{1, 900, 1000}})},
       "Long",
       false},
      {"equal lengths: earlier start wins",
       {episode(2, {{1, 300, 600}}, State::queued, {{"Later", ""}}),
        episode(1, {{1, 0, 300}}, State::queued, {{"Earlier", ""}})},
       "Earlier",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ActivityDay::Block block = onlyBlock(c.episodes, {observation(1, "Editor")});
    EXPECT_EQ(block.title, c.title);
    EXPECT_EQ(block.isPending, c.pending);
  }
}

TEST(ActivityDayTest, BlocksAccountTimePerCategoryAndApplication) {
  const std::vector<Observation> observations = {
      observation(1, "Editor", "writing", "com.example.b"),
      observation(2, "Editor", "writing", "com.example.a"),
      observation(3, "Editor", "design", "-invalid"),
      observation(4, "Browser", "design", "bad id"),
      observation(5, "", "design"),
  };
  // Observation 6 is unknown: its time counts for "unknown" and nothing else.
  const ActivityDay::Block block = onlyBlock(
      {episode(1,
               {{1, 0, 300}, {2, 300, 600}, {3, 600, 700}, {4, 700, 800}, {5, 800, 1200}, {6, 1200, 1300}})},
      observations);
  EXPECT_EQ(block.category, "design");  // 600 s each; the smaller name wins
  EXPECT_EQ(block.duration, 1300);
  EXPECT_EQ(block.apps, (std::vector<ActivityDay::Block::App>{{"Editor", "com.example.a", 700},
                                                              {"Browser", std::nullopt, 100}}));
  EXPECT_EQ(block.summary, "Editor \u00B7 Browser");
  EXPECT_TRUE(block.projects.empty());
}

TEST(ActivityDayTest, SummaryComesFromTheFirstSourceWithText) {
  using State = ActivityEpisodeState;
  const std::vector<Observation> titled = {
      observation(1, "Editor", "development", "", "T1"), observation(2, "Editor", "development", "", ""),
      observation(3, "Editor", "development", "", "T1"), observation(4, "Editor", "development", "", "T2"),
      observation(5, "Editor", "development", "", "T3")};
  const std::vector<Observation> untitled = {observation(1, "A"), observation(2, "B"), observation(3, "C"),
                                             observation(4, "D")};
  const struct {
    const char* name;
    std::vector<ActivityEpisode> episodes;
    std::vector<Observation> observations;
    std::optional<std::string> summary;
  } cases[] = {
      {"first three distinct result summaries",
       {episode(1, {{1, 0, 60}}, State::queued, {{"t", "S1"}}),
        episode(2, {{1, 60, 120}}, State::queued, {{"t", "S2"}}),
        episode(3, {{1, 120, 180}}, State::queued, {{"t", "S1"}}),
        episode(4, {{1, 180, 240}}, State::queued, {{"t", "S3"}}),
        episode(5, {{1, 240, 300}}, State::queued, {{"t", "S4"}})},
       titled,
       "S1 S2 S3"},
      {"first two distinct window titles",
       {episode(1, {{1, 0, 60}, {2, 60, 120}, {3, 120, 180}, {4, 180, 240}, {5, 240, 300}})},
       titled,
       "T1 \u00B7 T2"},
      {"first three apps by time",
       {episode(1, {{1, 0, 500}, {2, 500, 900}, {3, 900, 1200}, {4, 1200, 1400}})},
       untitled,
       "A \u00B7 B \u00B7 C"},
      {"nothing describes it", {episode(1, {{7, 0, 60}})}, untitled, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(onlyBlock(c.episodes, c.observations).summary, c.summary) << c.name;
  }
}

TEST(ActivityDayTest, ProjectsAreDistinctAndAscendingByCodePoint) {
  const std::vector<WorkProject> projects = {{"p1", "Zeta", ""}, {"p2", "alpha", ""}, {"p3", "Zeta", ""}};
  const ActivityDay::Block block =
      onlyBlock({episode(1, {{1, 0, 60}, {2, 60, 120}, {3, 120, 180}, {4, 180, 240}})},
                {observation(1, "Editor", "development", "", "", "p1"),
                 observation(2, "Editor", "development", "", "", "p2"),
                 observation(3, "Editor", "development", "", "", "p3"),
                 observation(4, "Editor", "development", "", "", "missing")},
                projects);
  EXPECT_EQ(block.projects, (std::vector<std::string>{"Zeta", "alpha"}));
}

TEST(ActivityDayTest, TotalsTiedOnSecondsAreOrderedByName) {
  // Three sessions, split by gaps of more than two minutes.
  const std::vector<ActivityEpisode> episodes = {
      episode(3, {{3, 2000, 2300}}),
      episode(1, {{1, 0, 600}}),
      episode(2, {{2, 1000, 1300}}),
      episode(4, {{4, 3000, 3300}}),
  };
  const ActivityDay activityDay(day, episodes,
                                {observation(1, "Editor", "writing"), observation(2, "Editor", "design"),
                                 observation(3, "Editor", "design"), observation(4, "Editor", "research")},
                                {});
  ASSERT_EQ(activityDay.blocks().size(), 4u);
  EXPECT_EQ(activityDay.blocks()[0].id(), uuidNumber(1001));
  EXPECT_EQ(activityDay.totals(),
            (std::vector<ActivityDay::Total>{{"design", 600}, {"writing", 600}, {"research", 300}}));
  EXPECT_EQ(activityDay.tracked(), 1500);
  const auto found = activityDay.block(uuidNumber(1003));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->category, "design");
  EXPECT_FALSE(activityDay.block(uuidNumber(3)));
}

}  // namespace
}  // namespace tallyvane
