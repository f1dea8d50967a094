#include "app/tray/DockMenu.h"

#include <gtest/gtest.h>

#include "MenuRows.h"

namespace tallyvane {
namespace {

using test::describe;
using Availability = TimerMenuState::Availability;
using Kind = DockMenu::LauncherAction;

TimerMenuState state(Availability availability, bool running, bool recents, bool busy = false) {
  TimerMenuState s;
  s.availability = availability;
  if (running) {
    s.timer = test::timer("Website", "Studio", "Fix login");
    s.elapsedSeconds = 3 * 60;
  }
  if (recents) {
    s.startAgain = {test::recent("r1", "Design", "Acme")};
  }
  s.busy = busy;
  return s;
}

TEST(DockMenuTest, RowsFollowTheTimerState) {
  TimerMenuState offline = state(Availability::offline, true, true);
  offline.todaySeconds = 5400;
  offline.actionError = "Couldn\u2019t stop the timer.";
  offline.timerElsewhere = TimerWorkspace{"w2", std::string(45, 'w')};
  struct Case {
    const char* name;
    TimerMenuState state;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"loading without a timer",
       state(Availability::loading, false, false),
       {"Loading your timer\u2026", "---", "> Start New Timer\u2026 (off)"}},
      {"ready without recents",
       state(Availability::ready, false, false),
       {"No timer running", "---", "> Start New Timer\u2026"}},
      // No failure line, no offline line, no switch row, no shortcuts.
      {"offline, running elsewhere",
       offline,
       {"Fix login", "Website \u00B7 Studio \u00B7 3m", "Running in " + std::string(39, 'w') + "\u2026",
        "> Stop Timer", "Today: 1h 30m", "---", "# Start Again", "> Design \u00B7 Acme", "---",
        "> Start New Timer\u2026"}},
      {"busy",
       state(Availability::ready, true, true, true),
       {"Fix login", "Website \u00B7 Studio \u00B7 3m", "> Stop Timer (off)", "---", "# Start Again",
        "> Design \u00B7 Acme (off)", "---", "> Start New Timer\u2026"}},
  };
  for (const Case& c : cases) {
    const auto menu = DockMenu::make(c.state, {});
    ASSERT_TRUE(menu) << c.name;
    EXPECT_EQ(describe(menu->rows), c.rows) << c.name;
  }
  for (Availability none :
       {Availability::disconnected, Availability::reconnect, Availability::otherWorkspace}) {
    EXPECT_FALSE(DockMenu::make(state(none, true, true), {}));
  }
}

TEST(DockMenuTest, SnapshotStaysAsMadeWhenTheStateChanges) {
  TimerMenuState live = state(Availability::ready, true, true, true);
  int stops = 0;
  TimerMenuActions actions;
  actions.stop = [&] { ++stops; };
  const auto menu = DockMenu::make(live, actions);
  ASSERT_TRUE(menu);
  const MenuSpec before = *menu;
  live.busy = false;
  live.timer->note = "Changed";
  live.startAgain.clear();
  EXPECT_EQ(*menu, before);
  EXPECT_EQ(describe(menu->rows)[2], "> Stop Timer (off)");
  EXPECT_NE(*DockMenu::make(live, actions), before);
}

TEST(DockMenuTest, LauncherActionsAreRefusedWhereTheMenuWouldNotOfferThem) {
  struct Case {
    Kind action;
    bool signedIn;
    TimerMenuState state;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {Kind::startNew, false, state(Availability::ready, false, false), false},
      {Kind::stopTimer, false, state(Availability::ready, true, false), false},
      {Kind::startNew, true, state(Availability::ready, false, false), true},
      {Kind::startNew, true, state(Availability::offline, false, false), true},
      {Kind::startNew, true, state(Availability::loading, false, false), false},
      {Kind::startNew, true, state(Availability::reconnect, false, false), false},
      {Kind::startNew, true, state(Availability::otherWorkspace, false, false), false},
      {Kind::stopTimer, true, state(Availability::ready, true, false), true},
      {Kind::stopTimer, true, state(Availability::ready, true, false, true), false},
      {Kind::stopTimer, true, state(Availability::ready, false, false), false},
      {Kind::stopTimer, true, state(Availability::disconnected, true, false), false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(DockMenu::allows(cases[i].action, cases[i].signedIn, cases[i].state), cases[i].allowed) << i;
  }
}

}  // namespace
}  // namespace tallyvane
