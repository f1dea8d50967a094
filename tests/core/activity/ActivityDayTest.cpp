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

const Calendar berlinCalendar = Calendar::named("Europe/Berlin");
const DateInterval marchFirst =
    *berlinCalendar.dayInterval(Date::fromUnix(1772362800));  // 2026-03-01 12:00 Berlin
const Date nine = marchFirst.start + 9 * 3600;

struct Slice {
  int observation;
  double from;  // seconds after 09:00
  double to;
};

ActivityEpisode dayEpisode(int n, std::vector<Slice> slices,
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

Observation dayObservation(int n, std::string application, std::string category = "development",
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
  const ActivityDay activityDay(marchFirst, episodes, observations, projects);
  EXPECT_EQ(activityDay.blocks().size(), 1u);
  return activityDay.blocks().at(0);
}

TEST(ActivityDayTest, ADayWithoutEpisodesIsEmpty) {
  const Date yesterday = marchFirst.start - 3600;
  ActivityEpisode before = ActivityEpisode::make(
      uuidNumber(1), {{uuidNumber(1), yesterday, marchFirst.start}}, ActivityEpisodeState::queued);
  const ActivityDay activityDay(marchFirst, {before}, {dayObservation(1, "Editor")}, {});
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
       {dayEpisode(1, {{1, 0, 300}}, State::queued), dayEpisode(2, {{1, 300, 600}}, State::collecting)},
       "Gathering activity",
       true},
      {"queued and generating without results",
       {dayEpisode(1, {{1, 0, 300}}, State::queued), dayEpisode(2, {{1, 300, 600}}, State::generating)},
       "Preparing your summary",
       true},
      {"longest result wins",
       {dayEpisode(1, {{1, 0, 300}}, State::queued, {{"Short", ""}}),
        dayEpisode(2, {{1, 300, 900}}, State::queued, {{"Long", ""}}), dayEpisode(3, {{1, 900, 1000}})},
       "Long",
       false},
      {"equal lengths: earlier start wins",
       {dayEpisode(2, {{1, 300, 600}}, State::queued, {{"Later", ""}}),
        dayEpisode(1, {{1, 0, 300}}, State::queued, {{"Earlier", ""}})},
       "Earlier",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ActivityDay::Block block = onlyBlock(c.episodes, {dayObservation(1, "Editor")});
    EXPECT_EQ(block.title, c.title);
    EXPECT_EQ(block.isPending, c.pending);
  }
}

TEST(ActivityDayTest, BlocksAccountTimePerCategoryAndApplication) {
  const std::vector<Observation> observations = {
      dayObservation(1, "Editor", "writing", "com.example.b"),
      dayObservation(2, "Editor", "writing", "com.example.a"),
      dayObservation(3, "Editor", "design", "-invalid"),
      dayObservation(4, "Browser", "design", "bad id"),
      dayObservation(5, "", "design"),
  };
  // Observation 6 is unknown: its time counts for "unknown" and nothing else.
  const ActivityDay::Block block = onlyBlock(
      {dayEpisode(
          1, {{1, 0, 300}, {2, 300, 600}, {3, 600, 700}, {4, 700, 800}, {5, 800, 1200}, {6, 1200, 1300}})},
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
  const std::vector<Observation> titled = {dayObservation(1, "Editor", "development", "", "T1"),
                                           dayObservation(2, "Editor", "development", "", ""),
                                           dayObservation(3, "Editor", "development", "", "T1"),
                                           dayObservation(4, "Editor", "development", "", "T2"),
                                           dayObservation(5, "Editor", "development", "", "T3")};
  const std::vector<Observation> untitled = {dayObservation(1, "A"), dayObservation(2, "B"),
                                             dayObservation(3, "C"), dayObservation(4, "D")};
  const struct {
    const char* name;
    std::vector<ActivityEpisode> episodes;
    std::vector<Observation> observations;
    std::optional<std::string> summary;
  } cases[] = {
      {"first three distinct result summaries",
       {dayEpisode(1, {{1, 0, 60}}, State::queued, {{"t", "S1"}}),
        dayEpisode(2, {{1, 60, 120}}, State::queued, {{"t", "S2"}}),
        dayEpisode(3, {{1, 120, 180}}, State::queued, {{"t", "S1"}}),
        dayEpisode(4, {{1, 180, 240}}, State::queued, {{"t", "S3"}}),
        dayEpisode(5, {{1, 240, 300}}, State::queued, {{"t", "S4"}})},
       titled,
       "S1 S2 S3"},
      {"first two distinct window titles",
       {dayEpisode(1, {{1, 0, 60}, {2, 60, 120}, {3, 120, 180}, {4, 180, 240}, {5, 240, 300}})},
       titled,
       "T1 \u00B7 T2"},
      {"first three apps by time",
       {dayEpisode(1, {{1, 0, 500}, {2, 500, 900}, {3, 900, 1200}, {4, 1200, 1400}})},
       untitled,
       "A \u00B7 B \u00B7 C"},
      {"nothing describes it", {dayEpisode(1, {{7, 0, 60}})}, untitled, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(onlyBlock(c.episodes, c.observations).summary, c.summary) << c.name;
  }
}

TEST(ActivityDayTest, ProjectsAreDistinctAndAscendingByCodePoint) {
  const std::vector<WorkProject> projects = {{"p1", "Zeta", ""}, {"p2", "alpha", ""}, {"p3", "Zeta", ""}};
  const ActivityDay::Block block =
      onlyBlock({dayEpisode(1, {{1, 0, 60}, {2, 60, 120}, {3, 120, 180}, {4, 180, 240}})},
                {dayObservation(1, "Editor", "development", "", "", "p1"),
                 dayObservation(2, "Editor", "development", "", "", "p2"),
                 dayObservation(3, "Editor", "development", "", "", "p3"),
                 dayObservation(4, "Editor", "development", "", "", "missing")},
                projects);
  EXPECT_EQ(block.projects, (std::vector<std::string>{"Zeta", "alpha"}));
}

TEST(ActivityDayTest, TotalsTiedOnSecondsAreOrderedByName) {
  // Three sessions, split by gaps of more than two minutes.
  const std::vector<ActivityEpisode> episodes = {
      dayEpisode(3, {{3, 2000, 2300}}),
      dayEpisode(1, {{1, 0, 600}}),
      dayEpisode(2, {{2, 1000, 1300}}),
      dayEpisode(4, {{4, 3000, 3300}}),
  };
  const ActivityDay activityDay(
      marchFirst, episodes,
      {dayObservation(1, "Editor", "writing"), dayObservation(2, "Editor", "design"),
       dayObservation(3, "Editor", "design"), dayObservation(4, "Editor", "research")},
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
