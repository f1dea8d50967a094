#include "timers/RunningTimer.h"

#include <gtest/gtest.h>

#include "foundation/Iso8601.h"

namespace tallyvane {
namespace {

Json runningTimerJson() {
  return Json::parse(R"({"id": "6F1C2A9E-0B0D-4E55-9C59-2E1B7E0C1A01", "clientId": "c1", "clientName": "Acme",
    "projectId": "0A1B2C3D-0000-4000-8000-000000000001", "projectName": "Website", "color": null,
    "billable": true, "startedAt": "2025-03-04T09:30:00Z", "elapsedSeconds": 90, "extra": [1]})");
}

RunningTimer timer(std::optional<std::string> workspaceId = std::nullopt,
                   std::optional<std::string> workspaceName = std::nullopt) {
  RunningTimer t = RunningTimer::fromJson(runningTimerJson());
  t.workspaceId = std::move(workspaceId);
  t.workspaceName = std::move(workspaceName);
  return t;
}

TEST(RunningTimerTest, DecodesTheServiceShape) {
  const RunningTimer t = RunningTimer::fromJson(runningTimerJson());
  EXPECT_EQ(t.projectName, "Website");
  EXPECT_EQ(t.color, std::nullopt);
  EXPECT_EQ(t.note, std::nullopt);
  EXPECT_EQ(t.startedAt, *Iso8601::parse("2025-03-04T09:30:00Z"));
  EXPECT_EQ(t.elapsedSeconds, 90);

  Json fractional = runningTimerJson();
  fractional["startedAt"] = "2025-03-04T09:30:00.250Z";
  fractional["workspaceId"] = "ws-1";
  EXPECT_EQ(RunningTimer::fromJson(fractional).startedAt, *Iso8601::parse("2025-03-04T09:30:00.250Z"));
  EXPECT_EQ(RunningTimer::fromJson(fractional).workspaceId, "ws-1");

  for (const auto& [key, value] :
       std::vector<std::pair<std::string, Json>>{{"clientName", nullptr},
                                                 {"billable", "true"},
                                                 {"elapsedSeconds", 1.5},
                                                 {"startedAt", 0},
                                                 {"startedAt", "2025-03-04 09:30:00"},
                                                 {"note", 3}}) {
    Json broken = runningTimerJson();
    broken[key] = value;
    EXPECT_THROW(RunningTimer::fromJson(broken), JsonFormatError) << key << " " << value;
  }
  Json missing = runningTimerJson();
  missing.erase("projectId");
  EXPECT_THROW(RunningTimer::fromJson(missing), JsonFormatError);
}

TEST(RunningTimerTest, PlacementAndLocalStart) {
  const RunningTimer placed = timer().placed("ws-2");
  EXPECT_EQ(placed.workspaceId, "ws-2");
  EXPECT_EQ(placed.workspaceName, std::nullopt);
  EXPECT_EQ(timer("ws-1").placed("ws-2"), timer("ws-1"));
  EXPECT_EQ(timer().localStart(Date(1000)), Date(910));
}

TEST(RunningTimerTest, NamesTheWorkspaceElsewhere) {
  const std::vector<TallyvaneWorkspaceChoice> list = {{"ws-0", "Home", "owner"},
                                                      {"ws-1", "Design", "member"}};
  const struct {
    RunningTimer timer;
    std::optional<std::string> current;
    std::optional<TimerWorkspace> expected;
  } cases[] = {
      {timer(), "ws-0", std::nullopt},
      {timer("ws-1"), "ws-1", std::nullopt},
      {timer("ws-1"), "WS-1", TimerWorkspace{"ws-1", "Design"}},
      {timer("ws-1"), std::nullopt, TimerWorkspace{"ws-1", "Design"}},
      {timer("ws-1", "  \n"), "ws-0", TimerWorkspace{"ws-1", "Design"}},
      {timer("ws-1", " Ops "), "ws-0", TimerWorkspace{"ws-1", "Ops"}},
      {timer("ws-9", " "), "ws-0", TimerWorkspace{"ws-9", "another workspace"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.timer.workspace(c.current, list), c.expected) << c.current.value_or("none");
  }
}

}  // namespace
}  // namespace tallyvane
