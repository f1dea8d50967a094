#include "app/tray/ApplicationTray.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MenuRows.h"
#include "app/system/StatusNotifierTray.h"
#include "app/tray/TimerMenuSource.h"
#include "app/tray/TrayCommands.h"

namespace tallyvane {
namespace {

// The tray's source with the state the test sets; every intent is written down in `calls`.
class FakeTimerMenuSource final : public TimerMenuSource {
 public:
  explicit FakeTimerMenuSource(std::vector<std::string>& calls) : calls_(calls) {}

  TimerMenuState timers;
  ActivityMenuState activity;

  TimerMenuState timerState() const override { return timers; }
  ActivityMenuState activityState() const override { return activity; }
  TrayLabelState labelState() const override {
    TrayLabelState state;
    state.valuesAt = [](Date) { return MenuBarValues{}; };
    return state;
  }
  void menuWillOpen() override { calls_.emplace_back("menuWillOpen"); }
  void stopTimer() override { calls_.emplace_back("stopTimer"); }
  void startTimer(const RecentTimer& recent) override { calls_.push_back("startTimer " + recent.id); }
  void goToWorkspace(const std::string& id) override { calls_.push_back("goToWorkspace " + id); }
  void resumeAutoTrackSetup() override { calls_.emplace_back("resumeAutoTrackSetup"); }
  void disconnectSession() override { calls_.emplace_back("disconnectSession"); }

 private:
  std::vector<std::string>& calls_;
};

class RecordingCommands final : public TrayCommands {
 public:
  explicit RecordingCommands(std::vector<std::string>& calls) : calls_(calls) {}

  void showActivity(bool settings) override {
    calls_.emplace_back(settings ? "showSettings" : "showActivity");
  }
  void openOnboarding() override { calls_.emplace_back("openOnboarding"); }
  void openStartTimer() override { calls_.emplace_back("openStartTimer"); }
  void openWeb() override { calls_.emplace_back("openWeb"); }
  void checkForUpdates() override { calls_.emplace_back("checkForUpdates"); }
  void quit() override { calls_.emplace_back("quit"); }
  void itemChanged() override { calls_.emplace_back("itemChanged"); }
  void trayShownChanged() override { calls_.emplace_back("trayShownChanged"); }

 private:
  std::vector<std::string>& calls_;
};

class HostedTray final : public StatusNotifierTray {
 public:
  void setPicture(const TrayPicture&) override {}
  void setMenu(const MenuSpec&) override {}
  void setMenuSource(std::function<MenuSpec()>) override {}
  bool hostRegistered() const override { return true; }
};

const MenuRow* rowNamed(const std::vector<MenuRow>& rows, const std::string& text) {
  for (const MenuRow& row : rows) {
    if (row.text == text)
      return &row;
  }
  return nullptr;
}

class ApplicationTrayTest : public ::testing::Test {
 protected:
  std::vector<std::string> calls;
  FakeTimerMenuSource source{calls};
  RecordingCommands commands{calls};
  ApplicationTray tray{source, commands, [] { return std::make_unique<HostedTray>(); }};
};

TEST_F(ApplicationTrayTest, EachRowAsksTheSourceOrTheShell) {
  ActivityMenuState signedIn;
  signedIn.connected = true;
  TimerMenuState running;
  running.availability = TimerMenuState::Availability::ready;
  running.timer = test::timer("Website", "Acme");
  running.timerElsewhere = TimerWorkspace{"ws-2", "Studio"};
  running.startAgain = {test::recent("r1", "Design", "Acme")};
  TimerMenuState signedOutThere;
  signedOutThere.availability = TimerMenuState::Availability::reconnect;
  TimerMenuState untracked;
  untracked.availability = TimerMenuState::Availability::otherWorkspace;
  ActivityMenuState offered;
  offered.availableVersion = "2.0";

  const struct {
    ActivityMenuState activity;
    TimerMenuState timers;
    std::string row;
    std::vector<std::string> calls;
  } cases[] = {
      {{}, {}, "Sign In\u2026", {"openOnboarding"}},
      {{}, {}, "Settings\u2026", {"showSettings"}},
      {{}, {}, "Open Tallyvane on the Web", {"openWeb"}},
      {{}, {}, "Quit Tallyvane", {"quit"}},
      {offered, {}, "Update to Tallyvane 2.0\u2026", {"checkForUpdates"}},
      {signedIn, running, "Open Tallyvane", {"showActivity"}},
      {signedIn, running, "Set Up Auto Track\u2026", {"resumeAutoTrackSetup", "openOnboarding"}},
      {signedIn, running, "Stop Timer", {"stopTimer"}},
      {signedIn, running, "Switch to Studio", {"showActivity", "goToWorkspace ws-2"}},
      {signedIn, running, running.startAgain[0].menuTitle(), {"startTimer r1"}},
      {signedIn, running, "Start New Timer\u2026", {"openStartTimer"}},
      {signedIn, signedOutThere, "Sign In Again\u2026", {"disconnectSession", "openOnboarding"}},
      {signedIn, untracked, "Choose Another Workspace\u2026", {"showActivity"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    source.activity = c.activity;
    source.timers = c.timers;
    const MenuSpec menu = tray.menu();
    const MenuRow* row = rowNamed(menu.rows, c.row);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->enabled && row->run);
    calls.clear();
    row->run();
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(ApplicationTrayTest, OpeningTheMenuRenewsTheReadAndARebuildForAChangeDoesNot) {
  tray.setInserted(true);
  EXPECT_TRUE(tray.hostAvailable());
  calls.clear();
  Q_EMIT source.changed();
  EXPECT_TRUE(calls.empty());
  tray.menu();
  EXPECT_EQ(calls, std::vector<std::string>{"menuWillOpen"});
}

TEST_F(ApplicationTrayTest, TheShellHearsOfTheItemAndTheLauncherMenuNeedsASignIn) {
  tray.setInserted(true);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "itemChanged");
  calls.clear();
  tray.setInserted(false);
  EXPECT_EQ(calls, std::vector<std::string>{"itemChanged"});
  EXPECT_FALSE(tray.hostAvailable());

  EXPECT_FALSE(tray.dockMenu());
  source.activity.connected = true;
  source.timers.availability = TimerMenuState::Availability::ready;
  EXPECT_TRUE(tray.dockMenu());
}

}  // namespace
}  // namespace tallyvane
