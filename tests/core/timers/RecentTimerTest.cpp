#include "timers/RecentTimer.h"

#include <gtest/gtest.h>

#include "timers/ProjectChoice.h"

namespace tallyvane {
namespace {

TimerEntry entry(std::string id, std::string projectId, std::optional<std::string> note,
                 bool billable = false, std::string status = "completed") {
  return TimerEntry{std::move(id),     "client", std::move(projectId), "Website", "Acme",  "#ff0000",
                    std::move(status), billable, std::move(note),      Date(0),   Date(60)};
}

std::vector<std::string> ids(const std::vector<RecentTimer>& timers) {
  std::vector<std::string> result;
  for (const RecentTimer& t : timers) {
    result.push_back(t.id);
  }
  return result;
}

TEST(RecentTimerTest, DistinctKeepsTheNewestOfEachProjectTitleAndBillableFlag) {
  const struct {
    std::string name;
    std::vector<TimerEntry> entries;
    std::size_t limit;
    std::vector<std::string> expected;
  } cases[] = {
      {"only completed entries with a project",
       {entry("a", "p", "x", false, "active"), entry("b", "p", "x", false, "voided"),
        entry("c", "p", "x", false, "Completed"), entry("d", "", "x"), entry("e", "p", "x")},
       5,
       {"e"}},
      {"notes equal after trimming share a key",
       {entry("new", "p", " Fix "), entry("old", "p", "Fix")},
       5,
       {"new"}},
      {"billable splits", {entry("a", "p", "Fix", true), entry("b", "p", "Fix", false)}, 5, {"a", "b"}},
      {"project id case splits", {entry("a", "P", "Fix"), entry("b", "p", "Fix")}, 5, {"a", "b"}},
      {"no note and the project name as note share a key",
       {entry("a", "p", std::nullopt), entry("b", "p", "Website"), entry("c", "p", " ")},
       5,
       {"a"}},
      {"canonically equal notes share a key",
       {entry("a", "p", "caf\u00E9"), entry("b", "p", "cafe\u0301")},
       5,
       {"a"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids(RecentTimer::distinct(c.entries, c.limit)), c.expected) << c.name;
  }

  std::vector<TimerEntry> twelve;
  for (int i = 0; i < 12; ++i) {
    twelve.push_back(entry(std::to_string(i), "p", "note " + std::to_string(i)));
  }
  EXPECT_EQ(ids(RecentTimer::distinct(twelve, 5)), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(RecentTimer::distinct(twelve, 5)[0].note, "note 0");
}

TEST(RecentTimerTest, MenuTitles) {
  RecentTimer timer{"id", "c", "p", "Website redesign for the spring campaign", "Acme", false, std::nullopt};
  EXPECT_EQ(timer.menuTitle(), "Website redesign for the spring campaign \u00B7 Acme");
  timer.note = std::string(38, 'n') + " " + std::string(10, 'm');  // 49 characters
  EXPECT_EQ(timer.menuTitle(), std::string(38, 'n') + "\u2026 \u00B7 Website redesign for th\u2026");
  timer.note = " Website redesign for the spring campaign ";
  timer.projectName = "Website";
  timer.clientName = std::string(60, 'c');
  EXPECT_EQ(timer.menuTitle(), "Website redesign for the spring campaign \u00B7 Website");
  timer.note = "Website";
  EXPECT_EQ(timer.menuTitle(), "Website \u00B7 " + std::string(49, 'c') + "\u2026");
}

TEST(RecentTimerTest, MatchesARunningTimerByProjectTitleAndBillable) {
  const RecentTimer recent{"id", "c", "0a1b", "Website", "Acme", true, "Fix"};
  RunningTimer running;
  running.projectId = "0A1B";
  running.projectName = "Website";
  running.note = "  Fix \n";
  running.billable = true;
  EXPECT_TRUE(recent.matches(running));
  running.billable = false;
  EXPECT_FALSE(recent.matches(running));
  running.billable = true;
  running.note = "Fix it";
  EXPECT_FALSE(recent.matches(running));
}

TEST(RecentTimerTest, OnlyHourlyProjectsRecordBillableTime) {
  EXPECT_TRUE((ProjectChoice{"p", "c", "Site", "hourly"}.recordsBillableTime()));
  for (const char* mode : {"Hourly", "fixed", ""}) {
    EXPECT_FALSE((ProjectChoice{"p", "c", "Site", mode}.recordsBillableTime())) << mode;
  }
}

}  // namespace
}  // namespace tallyvane
