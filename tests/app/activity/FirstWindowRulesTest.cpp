#include "app/activity/FirstWindowRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallyvane {
namespace {

using Steps = FirstWindowRules::Steps;
using Situation = FirstWindowRules::Situation;

enum class Setup { none, postponed, complete };

struct Launch {
  bool connected;
  Setup setup;
  bool ready;
  // What the launch does before the window first shows.
  Steps firstShow;
  // Whether the window is held off the taskbar, waiting to hide once ready.
  bool held;
};

Situation situation(const Launch& launch) {
  return {launch.connected, launch.setup == Setup::complete, launch.setup == Setup::postponed, launch.ready};
}

constexpr Steps hideOnly{.hide = true};
constexpr Steps toOnboarding{.hide = true, .openOnboarding = true, .activate = true};

TEST(FirstWindowRulesTest, TheLaunchShowsOnboardingHidesOrWaitsForReadiness) {
  const std::vector<Launch> launches = {
      {false, Setup::none, false, toOnboarding, false},
      {false, Setup::postponed, false, toOnboarding, false},
      {false, Setup::complete, false, toOnboarding, false},
      {false, Setup::complete, true, toOnboarding, false},
      {true, Setup::none, false, toOnboarding, false},
      {true, Setup::none, true, toOnboarding, false},
      {true, Setup::postponed, false, hideOnly, false},
      {true, Setup::postponed, true, hideOnly, false},
      {true, Setup::complete, false, Steps{.updatePresence = true}, true},
      {true, Setup::complete, true, Steps{.updatePresence = true, .hide = true}, false},
  };
  for (const Launch& launch : launches) {
    SCOPED_TRACE(std::to_string(launch.connected) + " setup " +
                 std::to_string(static_cast<int>(launch.setup)) + " ready " + std::to_string(launch.ready));
    FirstWindowRules::Flags flags;
    EXPECT_EQ(FirstWindowRules::firstShow(situation(launch), flags), launch.firstShow);
    EXPECT_TRUE(flags.handledInitialWindow);
    EXPECT_EQ(flags.hideWhenReady, launch.held);
    EXPECT_EQ(flags.holdsForLaunch, launch.held);

    // A later show of the window (opened again after it was closed) decides nothing.
    FirstWindowRules::Flags again = flags;
    EXPECT_EQ(FirstWindowRules::firstShow(situation(launch), again), Steps{});
    EXPECT_EQ(again.hideWhenReady, flags.hideWhenReady);
  }
}

TEST(FirstWindowRulesTest, BecomingReadyHidesAHeldWindowUnlessTheUserBroughtItForward) {
  for (const bool broughtForward : {false, true}) {
    SCOPED_TRACE(broughtForward);
    FirstWindowRules::Flags flags;
    FirstWindowRules::firstShow({true, true, false, false}, flags);
    if (broughtForward) {
      EXPECT_EQ(FirstWindowRules::broughtForward(flags), Steps{.updatePresence = true});
    }
    EXPECT_EQ(FirstWindowRules::readyChanged(false, true, flags), Steps{});
    const Steps steps = FirstWindowRules::readyChanged(true, true, flags);
    EXPECT_EQ(steps, broughtForward ? Steps{} : (Steps{.updatePresence = true, .hide = true}));
    EXPECT_FALSE(flags.hideWhenReady);
    EXPECT_FALSE(flags.holdsForLaunch);
    // The hold ends once: a later readiness hides nothing.
    EXPECT_EQ(FirstWindowRules::readyChanged(true, true, flags), Steps{});
  }
}

// Without a tray nothing could bring a hidden window back: readiness lets it onto the taskbar and
// leaves it on screen.
TEST(FirstWindowRulesTest, BecomingReadyWithoutATrayEndsTheHoldButKeepsTheWindow) {
  FirstWindowRules::Flags flags;
  FirstWindowRules::firstShow({true, true, false, false}, flags);
  EXPECT_EQ(FirstWindowRules::readyChanged(true, false, flags), Steps{.updatePresence = true});
  EXPECT_FALSE(flags.hideWhenReady);
  EXPECT_FALSE(flags.holdsForLaunch);
}

TEST(FirstWindowRulesTest, OnlyTheLossOfTheConnectionHidesAndOpensOnboarding) {
  EXPECT_EQ(FirstWindowRules::connectionChanged(false), toOnboarding);
  EXPECT_EQ(FirstWindowRules::connectionChanged(true), Steps{});
}

TEST(FirstWindowRulesTest, ValueChangeFiresOnChangesOnly) {
  ValueChange<bool> change(true);
  std::vector<bool> fired;
  for (const bool value : {true, true, false, false, true, false}) {
    if (const auto changed = change.next(value))
      fired.push_back(*changed);
  }
  EXPECT_EQ(fired, (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace tallyvane
