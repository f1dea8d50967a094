#include "activity/ActivityTimeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/DayModelFixtures.h"

namespace tallyvane {
namespace {

using testing::classifiedObservation;
using testing::uuidNumber;

const Calendar berlin = Calendar::named("Europe/Berlin");
// 2026-03-01 in Berlin runs from 2026-02-28T23:00Z to 2026-03-01T23:00Z.
const Date midnight = Date::fromUnix(1772319600);
const Date noon = midnight + 12 * 3600;

Observation at(int n, double from, double to, std::string application = "Editor",
               std::string category = "development", std::optional<std::string> projectID = std::nullopt) {
  return classifiedObservation(n, noon + from, noon + to, std::move(application), std::move(category),
                               std::move(projectID));
}

std::vector<std::vector<int>> runs(const std::vector<ActivitySegment>& segments) {
  std::vector<std::vector<int>> result;
  for (const ActivitySegment& segment : segments) {
    std::vector<int> numbers;
    for (const Observation& record : segment.records) {
      numbers.push_back(record.id.bytes()[15]);
    }
    result.push_back(numbers);
  }
  return result;
}

TEST(ActivityTimelineTest, SegmentsJoinBackToBackObservationsOfOneMeaning) {
  Observation overnight = classifiedObservation(9, midnight - 60, midnight + 60, "Editor");
  const struct {
    const char* name;
    std::vector<Observation> observations;
    std::vector<std::vector<int>> runs;  // newest first
  } cases[] = {
      {"empty", {}, {}},
      {"gap of one second joins", {at(1, 0, 15), at(2, 16, 30)}, {{1, 2}}},
      {"gap of one and a half seconds splits", {at(1, 0, 15), at(2, 16.5, 30)}, {{2}, {1}}},
      {"overlap splits", {at(1, 0, 15), at(2, 14, 30)}, {{2}, {1}}},
      {"given out of order", {at(3, 30, 45), at(1, 0, 15), at(2, 15, 30)}, {{1, 2, 3}}},
      {"three meanings newest first",
       {at(1, 0, 15, "Editor"), at(2, 15, 30, "Browser"), at(3, 30, 45, "Editor")},
       {{3}, {2}, {1}}},
      {"category differs", {at(1, 0, 15), at(2, 15, 30, "Editor", "writing")}, {{2}, {1}}},
      {"absent project never joins a project",
       {at(1, 0, 15, "Editor", "development", "p1"), at(2, 15, 30)},
       {{2}, {1}}},
      {"same project joins",
       {at(1, 0, 15, "Editor", "development", "p1"), at(2, 15, 30, "Editor", "development", "p1")},
       {{1, 2}}},
      {"equal starts keep input order", {at(2, 0, 15), at(1, 0, 15)}, {{1}, {2}}},
      {"outside the day and empty are dropped",
       {at(1, 36 * 3600, 36 * 3600 + 15), at(2, 0, 0), at(3, 10, 5), at(4, 20, 30)},
       {{4}}},
      {"crossing midnight is kept", {overnight}, {{9}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runs(ActivityTimeline::segments(c.observations, noon, berlin)), c.runs) << c.name;
  }
}

TEST(ActivityTimelineTest, SegmentsAreClippedToTheDayOnlyWithADate) {
  const std::vector<Observation> observations = {
      classifiedObservation(1, midnight - 60, midnight + 60, "Editor"),
      classifiedObservation(2, midnight + 60, midnight + 90, "Editor"),
  };
  const auto clipped = ActivityTimeline::segments(observations, noon, berlin);
  ASSERT_EQ(clipped.size(), 1u);
  EXPECT_EQ(clipped[0].start(), midnight);
  EXPECT_EQ(clipped[0].end(), midnight + 90);
  EXPECT_EQ(clipped[0].duration(), 90);
  EXPECT_EQ(clipped[0].id(), uuidNumber(1));

  const auto whole = ActivityTimeline::segments(observations, std::nullopt, berlin);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].start(), midnight - 60);
  EXPECT_EQ(whole[0].duration(), 150);
}

TEST(ActivityTimelineTest, CsvQuotesEveryCellAndGuardsFormulas) {
  const struct {
    std::string application;
    std::string cell;
  } cases[] = {
      {"Editor", R"c("Editor")c"},
      {"=SUM(A1)", R"c("'=SUM(A1)")c"},
      {"+1", R"c("'+1")c"},
      {"-1", R"c("'-1")c"},
      {"@cmd", R"c("'@cmd")c"},
      {"\tTab", "\"'\tTab\""},
      {"\rReturn", "\"'\rReturn\""},
      {"\nFeed", "\"'\nFeed\""},
      {"say \"hi\"", R"c("say ""hi""")c"},
      {"\"=quoted\"", R"c("""=quoted""")c"},
      {"a,b", R"c("a,b")c"},
      {"", R"c("")c"},
  };
  for (const auto& c : cases) {
    const std::string text = ActivityTimeline::csv({at(1, 0, 15, c.application)}, {}, std::nullopt, berlin);
    const std::string expected = R"c("2026-03-01T11:00:00.000Z","2026-03-01T11:00:15.000Z","15.0",)c" +
                                 c.cell + R"c(,"development","work","","observed/inferred")c";
    EXPECT_EQ(text,
              "start,end,seconds,application,category,disposition,project,source\r\n" + expected + "\r\n")
        << c.application;
  }
}

TEST(ActivityTimelineTest, CsvWritesClippedRowsInStartOrder) {
  const WorkProject website{"p1", "Website", ""};
  const WorkProject internal{"p2", "Internal", ""};
  const std::vector<Observation> observations = {
      at(3, 30, 42.5, "Browser", "research", "p1"),
      testing::corrected(classifiedObservation(1, midnight - 60, midnight + 15.25, "Mail"),
                         TrackingDisposition::excluded, ActivityCategory::communication, internal),
      at(2, 36 * 3600, 36 * 3600 + 15),  // the next day
  };
  EXPECT_EQ(
      ActivityTimeline::csv(observations, {website, internal}, noon, berlin),
      "start,end,seconds,application,category,disposition,project,source\r\n"
      R"c("2026-02-28T23:00:00.000Z","2026-02-28T23:00:15.250Z","15.25","Mail","communication","excluded",)c"
      R"c("Internal","user-corrected")c"
      "\r\n"
      R"c("2026-03-01T11:00:30.000Z","2026-03-01T11:00:42.500Z","12.5","Browser","research","work",)c"
      R"c("Website","observed/inferred")c"
      "\r\n");
  EXPECT_EQ(ActivityTimeline::csv({}, {}, noon, berlin),
            "start,end,seconds,application,category,disposition,project,source\r\n");
}

TEST(ActivityTimelineTest, CsvSecondsAreTheShortestDecimalWithAFraction) {
  const struct {
    double start;
    double end;
    const char* seconds;
  } cases[] = {
      {0, 0.001, "0.001"}, {0, 15, "15.0"}, {0, 12.5, "12.5"}, {0, 86400, "86400.0"}, {0, 0.1, "0.1"}};
  for (const auto& c : cases) {
    Observation observation = classifiedObservation(1, Date(c.start), Date(c.end), "Editor");
    const std::string text = ActivityTimeline::csv({observation}, {}, std::nullopt, berlin);
    EXPECT_NE(text.find(std::string(",\"") + c.seconds + "\","), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace tallyvane
