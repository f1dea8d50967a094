#include "app/onboarding/OnboardingContent.h"

#include <utility>

#include "app/onboarding/OnboardingModel.h"
#include "foundation/LinuxWords.h"

namespace tallyvane {
namespace {

using Style = OnboardingButton::Style;

OnboardingButton button(std::string title, Style style, OnboardingAction action, bool isDefault = false) {
  OnboardingButton made;
  made.title = std::move(title);
  made.style = style;
  made.action = action;
  made.isDefault = isDefault;
  return made;
}

OnboardingNotice errorNotice(const std::string& sentence) {
  return {sentence, OnboardingGlyph::exclamationCircle};
}

// An X11 desktop lets any program read the screen, so the application asks the user itself: the
// page says what Auto Track reads and sends, and its prominent button gives the access that the
// system's switch gives elsewhere. The test capture follows as after any grant.
OnboardingPage screenAccessGrantPage(const OnboardingState& state) {
  OnboardingPage page;
  page.art = OnboardingArt::applicationIcon;
  page.heading = "Turn on Auto Track";
  page.subheading =
      "Allow screen access so Tallyvane can see which app you\u2019re using and fill in your day. "
      "Screenshots stay on this computer.";
  page.instructions = OnboardingInstructions{
      "While Auto Track is on",
      {{OnboardingGlyph::window,
        "Every 15 seconds, Tallyvane reads the app in front, its window title and the text in that window."},
       {OnboardingGlyph::folder,
        "Screenshots are read on this computer and never leave it; they are kept only if you choose "
        "to save them."},
       {OnboardingGlyph::checkmarkShield,
        "The app, the title and the text go to Tallyvane to fill in your day, with known secrets and "
        "card numbers taken out."}}};
  page.buttons = {button("Allow Screen Access", Style::prominent, OnboardingAction::allowScreenAccess, true),
                  button("Not Now", Style::standard, OnboardingAction::postponeAutoTrack)};
  if (state.error) {
    page.notice = errorNotice(*state.error);
  }
  page.footnote = "You can turn screen access off anytime in Tallyvane\u2019s settings, under Auto Track.";
  return page;
}

// Without a readable screen the session is a Wayland one: nothing in the application or the
// desktop can grant access, so the step explains the way out and offers only to postpone.
OnboardingPage screenRecordingPage(const OnboardingState& state) {
  OnboardingPage page;
  page.art = OnboardingArt::applicationIcon;
  page.heading = "Turn on Auto Track";
  page.subheading =
      "Auto Track needs an X11 session to see which app you\u2019re using and fill in your day. "
      "Screenshots stay on this computer.";
  page.instructions = OnboardingInstructions{
      "This session uses Wayland",
      {{OnboardingGlyph::session, "Log out, then choose an X11 (Xorg) session on the login screen."},
       {OnboardingGlyph::checkmarkShield, "Open Tallyvane again, and Auto Track picks up from here."}}};
  page.buttons = {button("Not Now", Style::standard, OnboardingAction::postponeAutoTrack)};
  if (state.error) {
    page.notice = errorNotice(*state.error);
  }
  page.footnote = "Timers work in any session; only Auto Track needs X11.";
  return page;
}

// With access reported, the controller takes a validation capture; nothing on Linux asks the user
// to allow it, so the step waits for the capture and, after a failure, offers to try again.
OnboardingPage allowCapturePage(const OnboardingState& state) {
  OnboardingPage page;
  page.art = OnboardingArt::applicationIcon;
  page.subheading =
      "Tallyvane takes one test capture before Auto Track starts. Tallyvane never records audio, and "
      "screenshots stay on this computer.";
  if (state.captureDeclined) {
    page.heading = "Couldn\u2019t see your screen";
    page.buttons = {button("Try Again", Style::prominent, OnboardingAction::retryCaptureAccess, true),
                    button("Not Now", Style::standard, OnboardingAction::postponeAutoTrack)};
    page.footnote = "Make sure the screen is unlocked and a window is in front, then choose Try Again.";
  } else {
    page.heading = "Almost done";
    page.waiting = "Checking your screen\u2026";
    page.footnote = "This takes a few seconds.";
  }
  return page;
}

}  // namespace

OnboardingState OnboardingState::of(const OnboardingModel& model, std::string site, bool trayShown,
                                    bool explainingScreenAccess) {
  OnboardingState state;
  state.connected = model.connected();
  state.connecting = model.connecting();
  state.signingIn = model.signingIn();
  state.setupComplete = model.setupComplete();
  state.autoTrackPostponed = model.autoTrackPostponed();
  state.screenPermission = model.screenPermission();
  state.screenReadable = model.screenReadable();
  state.permissionRequested = model.permissionRequested();
  state.loginEnabled = model.loginEnabled();
  state.runningOutsideApplications = model.runningOutsideApplications();
  state.captureDeclined = model.captureDeclined();
  state.error = model.error();
  state.signInSite = std::move(site);
  state.trayShown = trayShown;
  state.explainingScreenAccess = explainingScreenAccess;
  return state;
}

OnboardingStep onboardingStep(const OnboardingState& state) {
  if (!state.connected) {
    return OnboardingStep::signIn;
  }
  if (state.explainingScreenAccess && !state.screenPermission) {
    return OnboardingStep::screenAccess;
  }
  if (state.setupComplete || state.autoTrackPostponed) {
    return OnboardingStep::allSet;
  }
  return OnboardingStep::screenAccess;
}

ScreenAccessState screenAccessState(bool screenPermission, bool permissionRequested, bool captureDeclined) {
  if (screenPermission) {
    return captureDeclined ? ScreenAccessState::declined : ScreenAccessState::waitingForAllow;
  }
  return permissionRequested ? ScreenAccessState::waitingForScreenRecording : ScreenAccessState::instructions;
}

std::optional<OnboardingAction> OnboardingPage::returnAction() const {
  for (const auto& candidate : buttons) {
    if (candidate.isDefault) {
      return candidate.enabled ? std::optional(candidate.action) : std::nullopt;
    }
  }
  return std::nullopt;
}

OnboardingPage signInPage(const OnboardingState& state) {
  OnboardingPage page;
  page.art = OnboardingArt::sundial;
  page.heading = "Welcome to Tallyvane";
  page.subheading = std::string(LinuxWords::sentence(
      "Sign in to start timers from your menu bar and let Auto Track fill in your day."));
  page.actionAreaHeight = 96;
  if (!state.signingIn && !state.connecting) {
    page.buttons = {button("Sign In with Browser", Style::prominent, OnboardingAction::beginSignIn, true),
                    button("Create an Account", Style::standard, OnboardingAction::beginSignIn)};
    for (auto& each : page.buttons) {
      each.enabled = !state.runningOutsideApplications;
    }
  } else if (state.connecting) {
    page.waiting = "Signing in\u2026";
  } else {
    page.waiting = "Finish signing in with your browser.";
    page.links = {button("Open the Page Again", Style::link, OnboardingAction::reopenSignIn),
                  button("Cancel", Style::link, OnboardingAction::cancelSignIn)};
  }
  if (state.runningOutsideApplications) {
    page.notice = OnboardingNotice{"Install Tallyvane, then open it from your applications menu.",
                                   OnboardingGlyph::folder};
  } else if (state.error) {
    page.notice = errorNotice(*state.error);
  }
  page.footnote = "You\u2019ll continue on " + state.signInSite + ", then return here.";
  return page;
}

OnboardingPage screenAccessPage(const OnboardingState& state) {
  switch (screenAccessState(state.screenPermission, state.permissionRequested, state.captureDeclined)) {
    case ScreenAccessState::instructions:
    case ScreenAccessState::waitingForScreenRecording:
      // Nothing outside the application is waited for on X11: the request is the grant itself.
      return state.screenReadable ? screenAccessGrantPage(state) : screenRecordingPage(state);
    case ScreenAccessState::waitingForAllow:
    case ScreenAccessState::declined:
      break;
  }
  return allowCapturePage(state);
}

OnboardingPage allSetPage(const OnboardingState& state) {
  OnboardingPage page;
  page.art = OnboardingArt::menuBar;
  page.heading = "You\u2019re all set";
  // Where the application lives on this desktop: its tray item, or this window on the taskbar.
  if (state.trayShown) {
    page.subheading = std::string(LinuxWords::sentence(
        state.setupComplete
            ? "Tallyvane lives in your menu bar. Click the sundial to start a timer, and Auto "
              "Track fills in your day as you work."
            : "Tallyvane lives in your menu bar. Click the sundial to start a timer. Turn on "
              "Auto Track anytime from the menu."));
  } else {
    page.subheading = state.setupComplete
                          ? "Your desktop shows no tray, so Tallyvane stays in this window on your taskbar. "
                            "Auto Track fills in your day as you work."
                          : "Your desktop shows no tray, so Tallyvane stays in this window on your taskbar. "
                            "Turn on Auto Track anytime from here.";
  }
  page.buttons = {
      button("Done", Style::prominent, OnboardingAction::done, true),
      state.setupComplete
          ? button("View Your Day", Style::standard, OnboardingAction::viewYourDay)
          : button("Turn On Auto Track", Style::standard, OnboardingAction::resumeAutoTrackSetup)};
  if (state.trayShown) {
    page.footnote = state.loginEnabled ? "Tallyvane opens at login. Quit it from its menu."
                                       : "Quit Tallyvane from its menu.";
  } else {
    page.footnote = state.loginEnabled ? "Tallyvane opens at login. Quit it here with Ctrl+Q."
                                       : "Quit Tallyvane here with Ctrl+Q.";
  }
  return page;
}

OnboardingPage onboardingPage(const OnboardingState& state) {
  switch (onboardingStep(state)) {
    case OnboardingStep::signIn:
      return signInPage(state);
    case OnboardingStep::screenAccess:
      return screenAccessPage(state);
    case OnboardingStep::allSet:
      break;
  }
  return allSetPage(state);
}

}  // namespace tallyvane
