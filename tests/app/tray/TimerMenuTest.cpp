#include "app/tray/TimerMenu.h"

#include <gtest/gtest.h>

#include <QMenu>

#include "MenuRows.h"
#include "app/tray/DockMenu.h"
#include "app/tray/MenuSpecQMenu.h"
#include "support/app/PlainTextAudit.h"

namespace tallyvane {
namespace {

using test::describe;
using Availability = TimerMenuState::Availability;

struct MenuCase {
  const char* name;
  TimerMenuState state;
  std::vector<std::string> rows;
};

TimerMenuState with(Availability availability, std::optional<RunningTimer> running = {},
                    std::vector<RecentTimer> recents = {}, bool busy = false) {
  TimerMenuState s;
  s.availability = availability;
  s.timer = std::move(running);
  s.startAgain = std::move(recents);
  s.busy = busy;
  s.elapsedSeconds = 65 * 60;
  return s;
}

TEST(TimerMenuTest, RowsFollowEveryAvailabilityAndTimerState) {
  const auto running = test::timer("Website", "Studio");
  const std::vector<RecentTimer> recents = {test::recent("r1", "Design", "Acme"),
                                            test::recent("r2", "Design", "Acme", "Review")};
  TimerMenuState elsewhere = with(Availability::ready, running, recents);
  elsewhere.timerElsewhere = TimerWorkspace{"w2", "Client Work"};
  TimerMenuState failedOffline = with(Availability::offline, running);
  failedOffline.actionError = "Couldn\u2019t stop the timer.";
  failedOffline.todaySeconds = 3600;
  TimerMenuState reconnect = with(Availability::reconnect, running, recents);
  reconnect.actionError = "Couldn\u2019t stop the timer.";
  reconnect.todaySeconds = 3600;

  const std::vector<MenuCase> cases = {
      {"ready, no timer, no recents",
       with(Availability::ready),
       {"No timer running", "---", "> Start New Timer\u2026 ^n"}},
      {"disconnected reads like ready",
       with(Availability::disconnected),
       {"No timer running", "---", "> Start New Timer\u2026 ^n"}},
      {"loading without a timer",
       with(Availability::loading),
       {"Loading your timer\u2026", "---", "> Start New Timer\u2026 ^n (off)"}},
      {"loading with a timer shows it",
       with(Availability::loading, running),
       {"Website", "Studio \u00B7 1h 5m", "> Stop Timer ^.", "---", "> Start New Timer\u2026 ^n (off)"}},
      {"ready, running, recents",
       with(Availability::ready, running, recents),
       {"Website", "Studio \u00B7 1h 5m", "> Stop Timer ^.", "---", "# Start Again", "> Design \u00B7 Acme",
        "> Review \u00B7 Design", "> Start New Timer\u2026 ^n"}},
      {"busy disables stop and recents only",
       with(Availability::ready, running, recents, true),
       {"Website", "Studio \u00B7 1h 5m", "> Stop Timer ^. (off)", "---", "# Start Again",
        "> Design \u00B7 Acme (off)", "> Review \u00B7 Design (off)", "> Start New Timer\u2026 ^n"}},
      {"running elsewhere",
       elsewhere,
       {"Website", "Studio \u00B7 1h 5m", "Running in Client Work", "> Switch to Client Work",
        "> Stop Timer ^.", "---", "# Start Again", "Stops your timer in Client Work", "> Design \u00B7 Acme",
        "> Review \u00B7 Design", "> Start New Timer\u2026 ^n"}},
      {"offline with a failure and today",
       failedOffline,
       {"! Couldn\u2019t stop the timer.", "Can\u2019t reach Tallyvane", "Website", "Studio \u00B7 1h 5m",
        "> Stop Timer ^.", "Today: 1h 0m", "---", "> Start New Timer\u2026 ^n"}},
      {"reconnect shows only the way out",
       reconnect,
       {"! Couldn\u2019t stop the timer.", "You\u2019ve been signed out of Tallyvane.",
        "> Sign In Again\u2026"}},
      {"other workspace shows only the way out",
       with(Availability::otherWorkspace, running, recents),
       {"This workspace doesn\u2019t track time.", "> Choose Another Workspace\u2026"}},
  };
  for (const MenuCase& c : cases) {
    EXPECT_EQ(describe(TimerMenu::rows(c.state, {})), c.rows) << c.name;
  }
}

TEST(TimerMenuTest, DetailLineAndNamesAreCutAsAWhole) {
  struct Line {
    RunningTimer timer;
    std::int64_t elapsed;
    std::string title;
    std::string detail;
  };
  const std::string longProject(40, 'p');
  const std::string longClient(30, 'c');
  const std::vector<Line> lines = {
      {test::timer("Website", "Studio"), 59, "Website", "Studio \u00B7 0m"},
      {test::timer("Website", "Studio"), 3600, "Website", "Studio \u00B7 1h 0m"},
      {test::timer("Website", "Studio", "  Fix login\n"), 120, "Fix login",
       "Website \u00B7 Studio \u00B7 2m"},
      {test::timer("Website", "Studio", "line one\nline two\r\nthree"), 0, "line one line two three",
       "Website \u00B7 Studio \u00B7 0m"},
      // The whole line is cut, so the duration disappears behind the ellipsis.
      {test::timer(longProject, longClient, "note"), 7200, "note",
       longProject + " \u00B7 " + std::string(16, 'c') + "\u2026"},
      // Characters are whole graphemes: a flag counts once and is never split.
      {test::timer(std::string(58, 'x') + "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7y", "C"), 0,
       std::string(58, 'x') + "\U0001F1E9\U0001F1EA\u2026", "C \u00B7 0m"},
  };
  for (const Line& l : lines) {
    EXPECT_EQ(TimerMenu::titleLine(l.timer), l.title);
    EXPECT_EQ(TimerMenu::detailLine(l.timer, l.elapsed), l.detail);
  }
  EXPECT_EQ(TimerMenu::workspaceName(std::string(40, 'w')), std::string(40, 'w'));
  EXPECT_EQ(TimerMenu::workspaceName(std::string(41, 'w')), std::string(39, 'w') + "\u2026");
}

TEST(TimerMenuTest, RowsRunTheirActions) {
  std::vector<std::string> calls;
  TimerMenuActions actions;
  actions.stop = [&] { calls.push_back("stop"); };
  actions.start = [&](const RecentTimer& r) { calls.push_back("start " + r.id); };
  actions.switchThere = [&](const std::string& id) { calls.push_back("switch " + id); };
  actions.startNew = [&] { calls.push_back("new"); };
  TimerMenuState state =
      with(Availability::ready, test::timer("Website", "Studio"), {test::recent("r1", "Design", "Acme")});
  state.timerElsewhere = TimerWorkspace{"w2", "Other"};
  for (const MenuRow& row : TimerMenu::rows(state, actions)) {
    if (row.run) {
      row.run();
    }
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"switch w2", "stop", "start r1", "new"}));
  // Unset actions do nothing rather than throw.
  for (const MenuRow& row : TimerMenu::rows(state, {})) {
    if (row.run) {
      row.run();
    }
  }
}

// A click a panel sends just before the next read, which names a newer entry of the same timer,
// still starts that timer: the row's id follows what it starts, not the entry.
TEST(TimerMenuTest, AStartAgainRowKeepsItsActionForANewerEntryOfTheSameTimer) {
  const RecentTimer older = test::recent("r1", "Design", "Acme", "Review");
  RecentTimer newer = older;
  newer.id = "r9";
  EXPECT_EQ(TimerMenu::startAgainAction(newer), TimerMenu::startAgainAction(older));
  RecentTimer otherNote = older;
  otherNote.note = "Build";
  RecentTimer otherProject = older;
  otherProject.projectId = "P-2";
  RecentTimer otherBilling = older;
  otherBilling.billable = !older.billable;
  for (const RecentTimer& other : {otherNote, otherProject, otherBilling})
    EXPECT_NE(TimerMenu::startAgainAction(other), TimerMenu::startAgainAction(older)) << other.projectId;
}

// Projects, clients, notes and workspace names come from the service: the timer menu's and the
// launcher menu's rows show them as written.
TEST(TimerMenuTest, TextFromOutsideShowsAsWrittenInEveryRow) {
  const std::string outside = testing::outsideText;
  TimerMenuState state =
      with(Availability::ready, test::timer(outside, outside, outside),
           {test::recent("r1", outside, outside), test::recent("r2", outside, outside, outside)});
  state.timerElsewhere = TimerWorkspace{"w2", outside};
  state.actionError = outside;
  QMenu menu;
  MenuSpecQMenu::fill(menu, MenuSpec{TimerMenu::rows(state, {})});
  EXPECT_EQ(testing::plainTextFaults(menu), std::vector<std::string>{});
  const std::optional<MenuSpec> dock = DockMenu::make(state, {});
  ASSERT_TRUE(dock);
  QMenu launcher;
  MenuSpecQMenu::fill(launcher, *dock);
  EXPECT_EQ(testing::plainTextFaults(launcher), std::vector<std::string>{});
}

}  // namespace
}  // namespace tallyvane
