#include "app/tray/CompanionMenu.h"

#include <gtest/gtest.h>

#include "MenuRows.h"

namespace tallyvane {
namespace {

using test::describe;

ActivityMenuState activity(bool connected, bool recording, bool setupComplete,
                           std::optional<std::string> version = {}, bool connecting = false) {
  ActivityMenuState s;
  s.connecting = connecting;
  s.connected = connected;
  s.recording = recording;
  s.setupComplete = setupComplete;
  s.availableVersion = std::move(version);
  return s;
}

TEST(CompanionMenuTest, RowsFollowSignInSetupRecordingAndUpdates) {
  TimerMenuState idle;
  idle.availability = TimerMenuState::Availability::ready;
  const std::vector<std::string> timerRows = {"No timer running", "---", "> Start New Timer\u2026 ^n"};
  const std::vector<std::string> standing = {"---", "> Settings\u2026 ^,", "> Open Tallyvane on the Web",
                                             "---", "> Quit Tallyvane ^q"};
  const auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts) {
      out.insert(out.end(), p.begin(), p.end());
    }
    return out;
  };
  struct Case {
    const char* name;
    ActivityMenuState state;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"signed out", activity(false, false, false),
       join({{"Sign in to use timers and Auto Track.", "> Sign In\u2026"}, standing})},
      {"signed out with an update", activity(false, false, false, "2.4"),
       join({{"> Update to Tallyvane 2.4\u2026", "---", "Sign in to use timers and Auto Track.",
              "> Sign In\u2026"},
             standing})},
      {"signed in, not set up", activity(true, false, false),
       join({timerRows,
             {"---", "Auto Track: Off", "> Open Tallyvane", "> Set Up Auto Track\u2026"},
             standing})},
      {"signed in, set up, not recording", activity(true, false, true),
       join({timerRows, {"---", "Auto Track: Needs Attention", "> Open Tallyvane"}, standing})},
      {"signed in, recording", activity(true, true, true),
       join({timerRows, {"---", "Auto Track: On", "> Open Tallyvane"}, standing})},
      // Recording wins over setup in the status; the setup row depends on setup alone.
      {"recording before setup completed", activity(true, true, false),
       join({timerRows,
             {"---", "Auto Track: On", "> Open Tallyvane", "> Set Up Auto Track\u2026"},
             standing})},
      // While the saved sign-in is read or a sign-in set up, whatever else the state says.
      {"connecting",
       activity(false, false, false, {}, true),
       {"> Settings\u2026 ^,", "> Open Tallyvane on the Web", "---", "> Quit Tallyvane ^q"}},
      {"connecting with an update",
       activity(true, true, true, "2.4", true),
       {"> Update to Tallyvane 2.4\u2026", "---", "> Settings\u2026 ^,", "> Open Tallyvane on the Web", "---",
        "> Quit Tallyvane ^q"}},
      {"signed in with an update", activity(true, true, true, "3.0 beta"),
       join({{"> Update to Tallyvane 3.0 beta\u2026", "---"},
             timerRows,
             {"---", "Auto Track: On", "> Open Tallyvane"},
             standing})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(CompanionMenu::make(c.state, idle, {}, {}).rows), c.rows) << c.name;
  }
}

TEST(CompanionMenuTest, RowsRunTheirActions) {
  std::vector<std::string> calls;
  const auto record = [&](std::string name) { return [&calls, name] { calls.push_back(name); }; };
  CompanionMenuActions actions{record("update"),   record("open"), record("setup"), record("signin"),
                               record("settings"), record("web"),  record("quit")};
  TimerMenuState idle;
  for (bool connected : {false, true}) {
    for (const MenuRow& row :
         CompanionMenu::make(activity(connected, false, false, "2"), idle, actions, {}).rows) {
      if (row.run) {
        row.run();
      }
    }
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"update", "signin", "settings", "web", "quit", "update", "open",
                                             "setup", "settings", "web", "quit"}));
}

}  // namespace
}  // namespace tallyvane
