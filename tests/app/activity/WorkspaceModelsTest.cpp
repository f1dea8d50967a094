#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/activity/TimerElsewhereBannerModel.h"
#include "app/activity/WorkspaceChoices.h"
#include "app/activity/WorkspaceSwitcherModel.h"

namespace tallyvane {
namespace {

const Date clock = Date(800000000);

RunningTimer timerIn(std::optional<std::string> workspace, std::string note = "Write the quarterly report") {
  RunningTimer timer;
  timer.id = "t1";
  timer.projectName = "Reports";
  timer.note = std::move(note);
  timer.workspaceId = std::move(workspace);
  return timer;
}

const std::vector<TallyvaneWorkspaceChoice> listed = {
    {"ws-a", "Acme Studio", "member"}, {"ws-b", "  bright Ideas", "owner"}, {"ws-c", "Clients", "member"}};

TEST(WorkspaceChoicesTest, ElapsedSecondsAreWholeAndNeverNegative) {
  struct Row {
    std::optional<Date> start;
    std::int64_t seconds;
  };
  const std::vector<Row> rows = {
      {std::nullopt, 0}, {clock + 30, 0},    {clock, 0},
      {clock - 0.5, 0},  {clock - 59.9, 59}, {clock - 3600, 3600},
  };
  for (const Row& row : rows)
    EXPECT_EQ(WorkspaceChoices::elapsed(row.start, clock), row.seconds);
}

TEST(WorkspaceChoicesTest, BuiltFromTheControllersOnEveryChange) {
  WorkspaceChoices::Sources sources;
  sources.workspaceID = "ws-a";
  sources.workspaceName = "Acme Studio";
  sources.workspaces = listed;
  sources.timer = timerIn("ws-b");
  sources.timerStart = clock - 125;
  sources.clock = clock;
  WorkspaceChoices choices = WorkspaceChoices::build(sources);
  EXPECT_EQ(choices.currentID, sources.workspaceID);
  EXPECT_EQ(choices.workspaces, listed);
  EXPECT_EQ(choices.elapsedSeconds, 125);
  EXPECT_FALSE(choices.switching);
  EXPECT_FALSE(choices.notice);

  sources.connecting = true;
  sources.otherWorkspace = true;
  choices = WorkspaceChoices::build(sources);
  EXPECT_TRUE(choices.switching);
  EXPECT_EQ(choices.notice, "This workspace doesn\u2019t track time. Choose another.");
  sources.connecting = false;
  sources.switchingWorkspace = true;
  EXPECT_TRUE(WorkspaceChoices::build(sources).switching);
}

WorkspaceChoices choicesWith(std::optional<RunningTimer> timer, std::int64_t elapsed = 0) {
  WorkspaceChoices choices;
  choices.currentID = "ws-a";
  choices.currentName = "Acme Studio";
  choices.workspaces = listed;
  choices.timer = std::move(timer);
  choices.elapsedSeconds = elapsed;
  return choices;
}

TEST(WorkspaceSwitcherModelTest, TheButtonSaysWhereTheTimerRuns) {
  struct Row {
    std::optional<RunningTimer> timer;
    bool symbol;
    std::string help;
    std::string accessibility;
  };
  RunningTimer unlisted = timerIn("ws-z");
  RunningTimer unlistedNamed = unlisted;
  unlistedNamed.workspaceName = "Zebra Works";
  const std::vector<Row> rows = {
      {std::nullopt, false, "Switch workspace", "Workspace, Acme Studio"},
      {timerIn("ws-a"), false, "Switch workspace", "Workspace, Acme Studio"},
      {timerIn(std::nullopt), false, "Switch workspace", "Workspace, Acme Studio"},
      {timerIn("ws-b"), true, "Your timer is running in bright Ideas",
       "Workspace, Acme Studio. Your timer is running in bright Ideas"},
      {unlisted, true, "Your timer is running in another workspace",
       "Workspace, Acme Studio. Your timer is running in another workspace"},
      {unlistedNamed, true, "Your timer is running in Zebra Works",
       "Workspace, Acme Studio. Your timer is running in Zebra Works"},
  };
  for (const Row& row : rows) {
    const WorkspaceSwitcherModel model{choicesWith(row.timer)};
    EXPECT_EQ(model.labelShowsTimer(), row.symbol);
    EXPECT_EQ(model.help(), row.help);
    EXPECT_EQ(model.accessibilityLabel(), row.accessibility);
  }
}

TEST(WorkspaceSwitcherModelTest, TheLabelCutsLongNamesAndReadsSwitchingDuringASwitch) {
  WorkspaceChoices choices = choicesWith(timerIn("ws-b"));
  choices.currentName = std::string(28, 'n');
  EXPECT_EQ(WorkspaceSwitcherModel{choices}.labelName(), choices.currentName);
  choices.currentName = std::string(27, 'n') + "xy";
  EXPECT_EQ(WorkspaceSwitcherModel{choices}.labelName(), std::string(27, 'n') + "\u2026");
  choices.switching = true;
  const WorkspaceSwitcherModel switching{choices};
  EXPECT_EQ(switching.labelName(), "Switching\u2026");
  EXPECT_TRUE(switching.labelShowsTimer());
  EXPECT_EQ(switching.accessibilityLabel().rfind("Workspace, " + choices.currentName, 0), 0u);
}

TEST(WorkspaceSwitcherModelTest, RowsMarkTheCurrentWorkspaceAndTheTimersOwn) {
  const std::string longNote(61, 'w');
  const WorkspaceSwitcherModel model{choicesWith(timerIn("ws-b", longNote), 3599)};
  const std::vector<WorkspaceRowModel> rows = model.rows();
  ASSERT_EQ(rows.size(), 3u);

  const WorkspaceRowModel& current = rows[0];
  EXPECT_TRUE(current.isCurrent);
  EXPECT_FALSE(current.timer);
  EXPECT_EQ(current.monogram(), "A");
  EXPECT_EQ(current.mark(), WorkspaceRowModel::Mark::checkmark);
  EXPECT_EQ(current.background(true), WorkspaceRowModel::Background::clear);
  EXPECT_EQ(current.help(), "");
  EXPECT_EQ(current.accessibilityLabel(), "Acme Studio, current workspace");

  const WorkspaceRowModel& timers = rows[1];
  EXPECT_TRUE(timers.timerElsewhere());
  EXPECT_EQ(timers.monogram(), "B");
  EXPECT_EQ(timers.mark(), WorkspaceRowModel::Mark::arrow);
  EXPECT_EQ(timers.background(false), WorkspaceRowModel::Background::accentSoft);
  EXPECT_DOUBLE_EQ(timers.backgroundOpacity(false), 0.7);
  EXPECT_DOUBLE_EQ(timers.backgroundOpacity(true), 1.0);
  EXPECT_EQ(timers.help(), "Go to your timer in   bright Ideas");
  EXPECT_EQ(timers.timerLineTitle(), "Timer running \u00b7 " + std::string(59, 'w') + "\u2026");
  EXPECT_EQ(timers.timerLineDuration(), " \u00b7 59m");
  EXPECT_EQ(timers.accessibilityLabel(), "  bright Ideas, timer running, " + longNote + ", 59m");

  const WorkspaceRowModel& other = rows[2];
  EXPECT_EQ(other.mark(), WorkspaceRowModel::Mark::none);
  EXPECT_EQ(other.background(false), WorkspaceRowModel::Background::clear);
  EXPECT_EQ(other.background(true), WorkspaceRowModel::Background::softSurface);
  EXPECT_EQ(other.help(), "Switch to Clients");
  EXPECT_EQ(other.timerLineTitle(), "");
}

TEST(WorkspaceSwitcherModelTest, TheRowListFallsBackToTheCurrentWorkspace) {
  WorkspaceChoices choices = choicesWith(timerIn("ws-a"), 3600);
  choices.workspaces.clear();
  std::vector<WorkspaceRowModel> rows = WorkspaceSwitcherModel{choices}.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].workspace, (TallyvaneWorkspaceChoice{"ws-a", "Acme Studio", ""}));
  EXPECT_TRUE(rows[0].isCurrent);
  EXPECT_EQ(rows[0].timerLineDuration(), " \u00b7 1h 0m");
  choices.currentID.reset();
  EXPECT_TRUE(WorkspaceSwitcherModel{choices}.rows().empty());
  choices.switching = true;
  choices.workspaces = listed;
  for (const WorkspaceRowModel& row : WorkspaceSwitcherModel{choices}.rows()) {
    EXPECT_TRUE(row.disabled);
    EXPECT_FALSE(row.isCurrent);
  }
}

// The account's rule: one user-perceived character, so a letter keeps its combining mark, a flag
// stays whole and "ß" becomes "SS".
TEST(WorkspaceRowModelTest, MonogramIsTheFirstCharacterAfterSpacesInUpperCase) {
  struct Row {
    std::string name;
    std::string monogram;
  };
  for (const Row& row : std::vector<Row>{{"acme", "A"},
                                         {" \t\u00e9quipe", "\u00c9"},
                                         {"   ", ""},
                                         {"", ""},
                                         {"\U0001F600 fun", "\U0001F600"},
                                         {"  e\u0301cole", "E\u0301"},
                                         {"\U0001F1E9\U0001F1EA team", "\U0001F1E9\U0001F1EA"},
                                         {"\u00DFtudio", "SS"}}) {
    WorkspaceRowModel model;
    model.workspace.name = row.name;
    EXPECT_EQ(model.monogram(), row.monogram) << row.name;
  }
}

TEST(TimerElsewhereBannerModelTest, ShownOnlyForATimerInAnotherWorkspaceAndBusyWhileAnythingRuns) {
  TimerElsewhereBannerModel::Sources sources;
  sources.clock = clock;
  EXPECT_FALSE(TimerElsewhereBannerModel::build(sources));
  sources.timer = timerIn("ws-b");
  EXPECT_FALSE(TimerElsewhereBannerModel::build(sources));
  sources.timerElsewhere = TimerWorkspace{"ws-b", std::string(40, 'B')};
  ASSERT_TRUE(TimerElsewhereBannerModel::build(sources));

  struct Busy {
    bool timers, switching, connecting, busy;
  };
  for (const Busy& row : std::vector<Busy>{{false, false, false, false},
                                           {true, false, false, true},
                                           {false, true, false, true},
                                           {false, false, true, true}}) {
    sources.timersBusy = row.timers;
    sources.switchingWorkspace = row.switching;
    sources.connecting = row.connecting;
    EXPECT_EQ(TimerElsewhereBannerModel::build(sources)->busy, row.busy);
  }
}

TEST(TimerElsewhereBannerModelTest, TextsKeepTheFullNameExceptOnTheButton) {
  TimerElsewhereBannerModel::Sources sources;
  sources.clock = clock;
  sources.timer = timerIn("ws-b", "Line one\nline two");
  const std::string name = std::string(26, 'B') + "  CDEFGHIJKL";
  sources.timerElsewhere = TimerWorkspace{"ws-b", name};
  sources.timerStart = clock + 90;
  const auto model = TimerElsewhereBannerModel::build(sources);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->headline(), "Your timer is running in " + name);
  EXPECT_EQ(model->switchLabel(), "Switch to " + std::string(26, 'B') + "\u2026");
  EXPECT_EQ(model->switchHelp(), "Timers and Auto Track on this computer move to " + name);
  EXPECT_EQ(model->title(), "Line one line two");
  EXPECT_EQ(model->durationSuffix(), " \u00b7 0m");
}

}  // namespace
}  // namespace tallyvane
