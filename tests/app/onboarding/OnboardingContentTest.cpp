#include "app/onboarding/OnboardingContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallyvane {
namespace {

using Style = OnboardingButton::Style;

std::vector<std::string> titles(const std::vector<OnboardingButton>& buttons) {
  std::vector<std::string> made;
  for (const auto& each : buttons) {
    made.push_back(each.title);
  }
  return made;
}

TEST(OnboardingContentTest, StepRuleAsksConnectedFirstThenSetupOrPostponement) {
  const struct {
    bool connected;
    bool setupComplete;
    bool postponed;
    OnboardingStep step;
  } cases[] = {
      {false, false, false, OnboardingStep::signIn},      {false, true, false, OnboardingStep::signIn},
      {false, false, true, OnboardingStep::signIn},       {false, true, true, OnboardingStep::signIn},
      {true, false, false, OnboardingStep::screenAccess}, {true, true, false, OnboardingStep::allSet},
      {true, false, true, OnboardingStep::allSet},        {true, true, true, OnboardingStep::allSet},
  };
  for (const auto& c : cases) {
    OnboardingState state;
    state.connected = c.connected;
    state.setupComplete = c.setupComplete;
    state.autoTrackPostponed = c.postponed;
    EXPECT_EQ(onboardingStep(state), c.step) << c.connected << c.setupComplete << c.postponed;
  }
}

// Opened to explain why the screen cannot be read, the window shows the screen step whatever the
// setup, until access is there; signed out it still signs in first.
TEST(OnboardingContentTest, AnExplanationOfScreenAccessShowsTheScreenStepWhileAccessIsMissing) {
  const struct {
    bool connected;
    bool setupComplete;
    bool postponed;
    bool permission;
    OnboardingStep step;
  } cases[] = {
      {true, true, false, false, OnboardingStep::screenAccess},
      {true, false, true, false, OnboardingStep::screenAccess},
      {true, true, true, false, OnboardingStep::screenAccess},
      {true, true, false, true, OnboardingStep::allSet},
      {false, true, false, false, OnboardingStep::signIn},
  };
  for (const auto& c : cases) {
    OnboardingState state;
    state.connected = c.connected;
    state.setupComplete = c.setupComplete;
    state.autoTrackPostponed = c.postponed;
    state.screenPermission = c.permission;
    state.explainingScreenAccess = true;
    EXPECT_EQ(onboardingStep(state), c.step) << c.connected << c.setupComplete << c.postponed << c.permission;
  }
}

TEST(OnboardingContentTest, SignInStepFollowsSigningInConnectingOutsideAndError) {
  const std::vector<std::string> signInButtons{"Sign In with Browser", "Create an Account"};
  const std::vector<std::string> waitingLinks{"Open the Page Again", "Cancel"};
  const std::string outsideNotice = "Install Tallyvane, then open it from your applications menu.";
  const std::string failure = "That sign-in has ended. Choose Sign In with Browser to try again.";
  const struct {
    bool signingIn;
    bool connecting;
    bool outside;
    bool error;
    std::vector<std::string> buttons;
    bool enabled;
    std::optional<std::string> waiting;
    std::vector<std::string> links;
    std::optional<std::string> notice;
  } cases[] = {
      {false, false, false, false, signInButtons, true, {}, {}, {}},
      {false, false, false, true, signInButtons, true, {}, {}, failure},
      {false, false, true, false, signInButtons, false, {}, {}, outsideNotice},
      {false, false, true, true, signInButtons, false, {}, {}, outsideNotice},
      {true, false, false, false, {}, true, "Finish signing in with your browser.", waitingLinks, {}},
      {true, false, false, true, {}, true, "Finish signing in with your browser.", waitingLinks, failure},
      {true,
       false,
       true,
       true,
       {},
       true,
       "Finish signing in with your browser.",
       waitingLinks,
       outsideNotice},
      {false, true, false, false, {}, true, "Signing in\u2026", {}, {}},
      {false, true, true, false, {}, true, "Signing in\u2026", {}, outsideNotice},
      {true, true, false, true, {}, true, "Signing in\u2026", {}, failure},
  };
  for (const auto& c : cases) {
    OnboardingState state;
    state.signingIn = c.signingIn;
    state.connecting = c.connecting;
    state.runningOutsideApplications = c.outside;
    if (c.error) {
      state.error = failure;
    }
    state.signInSite = "tallyvane.app";
    const OnboardingPage page = signInPage(state);
    SCOPED_TRACE(::testing::Message() << c.signingIn << c.connecting << c.outside << c.error);
    EXPECT_EQ(page.heading, "Welcome to Tallyvane");
    EXPECT_EQ(page.actionAreaHeight, 96);
    EXPECT_EQ(titles(page.buttons), c.buttons);
    for (const auto& each : page.buttons) {
      EXPECT_EQ(each.enabled, c.enabled);
      EXPECT_EQ(each.action, OnboardingAction::beginSignIn);
    }
    EXPECT_EQ(page.waiting, c.waiting);
    EXPECT_EQ(titles(page.links), c.links);
    EXPECT_EQ(page.notice ? std::optional(page.notice->text) : std::nullopt, c.notice);
    if (page.notice) {
      EXPECT_EQ(page.notice->glyph, c.outside ? OnboardingGlyph::folder : OnboardingGlyph::exclamationCircle);
    }
    EXPECT_EQ(page.returnAction(),
              c.buttons.empty() || !c.enabled ? std::nullopt : std::optional(OnboardingAction::beginSignIn));
    EXPECT_EQ(page.footnote, "You\u2019ll continue on tallyvane.app, then return here.");
  }
}

TEST(OnboardingContentTest, SignInButtonsAreTheProminentDefaultAndAStandardOne) {
  const OnboardingPage page = signInPage({});
  ASSERT_EQ(page.buttons.size(), 2u);
  EXPECT_EQ(page.buttons[0].style, Style::prominent);
  EXPECT_TRUE(page.buttons[0].isDefault);
  EXPECT_EQ(page.buttons[1].style, Style::standard);
  EXPECT_FALSE(page.buttons[1].isDefault);
  const OnboardingPage waiting = signInPage({.signingIn = true});
  EXPECT_EQ(waiting.links[0].action, OnboardingAction::reopenSignIn);
  EXPECT_EQ(waiting.links[1].action, OnboardingAction::cancelSignIn);
}

TEST(OnboardingContentTest, ScreenAccessSubStateOverEveryFlagCombination) {
  // permission, requested, declined
  const struct {
    bool permission;
    bool requested;
    bool declined;
    ScreenAccessState state;
  } cases[] = {
      {false, false, false, ScreenAccessState::instructions},
      {false, false, true, ScreenAccessState::instructions},
      {false, true, false, ScreenAccessState::waitingForScreenRecording},
      {false, true, true, ScreenAccessState::waitingForScreenRecording},
      {true, false, false, ScreenAccessState::waitingForAllow},
      {true, true, false, ScreenAccessState::waitingForAllow},
      {true, false, true, ScreenAccessState::declined},
      {true, true, true, ScreenAccessState::declined},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(screenAccessState(c.permission, c.requested, c.declined), c.state)
        << c.permission << c.requested << c.declined;
  }
}

// Linux has three real states: a Wayland session, where nothing can grant access; an X11 one where
// the user has not given access, which the step's prominent button gives (nothing outside the
// application is waited for, so the request never shows a wait); and an X11 one with access,
// where the step waits for the validation capture.
TEST(OnboardingContentTest, ScreenAccessPagesOnLinux) {
  const std::string failure = "Couldn\u2019t reopen Tallyvane. Quit it from the menu bar and open it again.";
  for (bool readable : {false, true}) {
    for (bool permission : {false, true}) {
      for (bool requested : {false, true}) {
        for (bool declined : {false, true}) {
          for (bool error : {false, true}) {
            OnboardingState state;
            state.connected = true;
            state.screenReadable = readable;
            state.screenPermission = permission;
            state.permissionRequested = requested;
            state.captureDeclined = declined;
            if (error) {
              state.error = failure;
            }
            SCOPED_TRACE(::testing::Message() << readable << permission << requested << declined << error);
            const OnboardingPage page = onboardingPage(state);
            EXPECT_EQ(page.art, OnboardingArt::applicationIcon);
            if (!permission) {
              EXPECT_EQ(page.heading, "Turn on Auto Track");
              ASSERT_TRUE(page.instructions);
              EXPECT_FALSE(page.waiting);
              EXPECT_EQ(page.notice ? std::optional(page.notice->text) : std::nullopt,
                        error ? std::optional(failure) : std::nullopt);
              EXPECT_EQ(page.buttons.back().title, "Not Now");
              EXPECT_EQ(page.buttons.back().action, OnboardingAction::postponeAutoTrack);
              EXPECT_EQ(page.buttons.back().style, Style::standard);
            }
            if (!permission && readable) {
              EXPECT_EQ(
                  page.subheading,
                  "Allow screen access so Tallyvane can see which app you\u2019re using and fill in your "
                  "day. Screenshots stay on this computer.");
              EXPECT_EQ(page.instructions->caption, "While Auto Track is on");
              ASSERT_EQ(page.instructions->rows.size(), 3U);
              EXPECT_NE(page.instructions->rows[0].text.find("reads the app in front"), std::string::npos);
              EXPECT_NE(page.instructions->rows[1].text.find("never leave it"), std::string::npos);
              EXPECT_NE(page.instructions->rows[2].text.find("go to Tallyvane"), std::string::npos);
              EXPECT_EQ(titles(page.buttons), (std::vector<std::string>{"Allow Screen Access", "Not Now"}));
              EXPECT_EQ(page.buttons[0].style, Style::prominent);
              EXPECT_EQ(page.returnAction(), OnboardingAction::allowScreenAccess);
              EXPECT_EQ(
                  page.footnote,
                  "You can turn screen access off anytime in Tallyvane\u2019s settings, under Auto Track.");
            } else if (!permission) {
              EXPECT_NE(page.subheading.find("needs an X11 session"), std::string::npos);
              EXPECT_EQ(page.instructions->caption, "This session uses Wayland");
              EXPECT_EQ(titles(page.buttons), std::vector<std::string>{"Not Now"});
              EXPECT_EQ(page.returnAction(), std::nullopt);
              EXPECT_EQ(page.footnote, "Timers work in any session; only Auto Track needs X11.");
            } else if (!declined) {
              EXPECT_EQ(page.heading, "Almost done");
              EXPECT_EQ(page.waiting, "Checking your screen\u2026");
              EXPECT_TRUE(page.buttons.empty());
              EXPECT_EQ(page.returnAction(), std::nullopt);
              EXPECT_FALSE(page.notice);
              EXPECT_EQ(page.footnote, "This takes a few seconds.");
            } else {
              EXPECT_EQ(page.heading, "Couldn\u2019t see your screen");
              EXPECT_FALSE(page.waiting);
              EXPECT_EQ(titles(page.buttons), (std::vector<std::string>{"Try Again", "Not Now"}));
              EXPECT_EQ(page.buttons[1].action, OnboardingAction::postponeAutoTrack);
              EXPECT_EQ(page.returnAction(), OnboardingAction::retryCaptureAccess);
              EXPECT_FALSE(page.notice);
              EXPECT_EQ(page.footnote,
                        "Make sure the screen is unlocked and a window is in front, then choose Try Again.");
            }
            EXPECT_FALSE(page.actionAreaHeight);
            EXPECT_TRUE(page.links.empty());
          }
        }
      }
    }
  }
}

// The last step says where the application lives on this desktop: the panel's tray, or, with no
// tray, the window itself on the taskbar.
TEST(OnboardingContentTest, AllSetTextsAndButtonsBySetupLoginAndTray) {
  const std::string setUp =
      "Tallyvane lives in your panel. Click the sundial to start a timer, and Auto Track fills in your day "
      "as you work.";
  const std::string postponed =
      "Tallyvane lives in your panel. Click the sundial to start a timer. Turn on Auto Track anytime from "
      "the menu.";
  const std::string setUpNoTray =
      "Your desktop shows no tray, so Tallyvane stays in this window on your taskbar. Auto Track fills in "
      "your day as you work.";
  const std::string postponedNoTray =
      "Your desktop shows no tray, so Tallyvane stays in this window on your taskbar. Turn on Auto Track "
      "anytime from here.";
  const struct {
    bool trayShown;
    bool setupComplete;
    bool loginEnabled;
    std::string subheading;
    std::string second;
    OnboardingAction secondAction;
    std::string footnote;
  } cases[] = {
      {true, true, true, setUp, "View Your Day", OnboardingAction::viewYourDay,
       "Tallyvane opens at login. Quit it from its menu."},
      {true, true, false, setUp, "View Your Day", OnboardingAction::viewYourDay,
       "Quit Tallyvane from its menu."},
      {true, false, true, postponed, "Turn On Auto Track", OnboardingAction::resumeAutoTrackSetup,
       "Tallyvane opens at login. Quit it from its menu."},
      {true, false, false, postponed, "Turn On Auto Track", OnboardingAction::resumeAutoTrackSetup,
       "Quit Tallyvane from its menu."},
      {false, true, true, setUpNoTray, "View Your Day", OnboardingAction::viewYourDay,
       "Tallyvane opens at login. Quit it here with Ctrl+Q."},
      {false, false, false, postponedNoTray, "Turn On Auto Track", OnboardingAction::resumeAutoTrackSetup,
       "Quit Tallyvane here with Ctrl+Q."},
  };
  for (const auto& c : cases) {
    OnboardingState state;
    state.connected = true;
    state.setupComplete = c.setupComplete;
    state.autoTrackPostponed = !c.setupComplete;
    state.loginEnabled = c.loginEnabled;
    state.trayShown = c.trayShown;
    SCOPED_TRACE(::testing::Message() << c.trayShown << c.setupComplete << c.loginEnabled);
    const OnboardingPage page = onboardingPage(state);
    EXPECT_EQ(page.art, OnboardingArt::menuBar);
    EXPECT_EQ(page.heading, "You\u2019re all set");
    EXPECT_EQ(page.subheading, c.subheading);
    EXPECT_EQ(titles(page.buttons), (std::vector<std::string>{"Done", c.second}));
    EXPECT_EQ(page.buttons[0].style, Style::prominent);
    EXPECT_EQ(page.buttons[1].style, Style::standard);
    EXPECT_EQ(page.buttons[1].action, c.secondAction);
    EXPECT_EQ(page.returnAction(), OnboardingAction::done);
    EXPECT_EQ(page.footnote, c.footnote);
  }
}

}  // namespace
}  // namespace tallyvane
