#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tallyvane {

class OnboardingModel;

// The values the onboarding window is drawn from, read from the model at one moment.
struct OnboardingState {
  bool connected = false;
  bool connecting = false;
  bool signingIn = false;
  bool setupComplete = false;
  bool autoTrackPostponed = false;
  bool screenPermission = false;
  // The desktop lets the screen be read (X11): missing access is then the user's to give.
  bool screenReadable = false;
  bool permissionRequested = false;
  bool loginEnabled = false;
  bool runningOutsideApplications = false;
  bool captureDeclined = false;
  std::optional<std::string> error{};
  std::string signInSite{};
  bool trayShown = true;  // the desktop shows the tray item
  // The window was opened to explain why the screen cannot be read.
  bool explainingScreenAccess = false;

  static OnboardingState of(const OnboardingModel& model, std::string signInSite, bool trayShown = true,
                            bool explainingScreenAccess = false);
  bool operator==(const OnboardingState&) const = default;
};

enum class OnboardingStep { signIn, screenAccess, allSet };

// Signed out always signs in first, whatever else the model remembers. Asked to explain missing
// screen access, the screen step shows even after setup, until access is there.
OnboardingStep onboardingStep(const OnboardingState& state);

enum class ScreenAccessState { instructions, waitingForScreenRecording, waitingForAllow, declined };

// The screen-access result decides first; a failed capture only counts while access is reported.
ScreenAccessState screenAccessState(bool screenPermission, bool permissionRequested, bool captureDeclined);

// What a button or link does; the view maps each onto the model or the router.
enum class OnboardingAction {
  beginSignIn,
  reopenSignIn,
  cancelSignIn,
  allowScreenAccess,
  retryCaptureAccess,
  postponeAutoTrack,
  resumeAutoTrackSetup,
  done,
  viewYourDay,
};

// Glyphs drawn in code, so no icon theme is needed.
enum class OnboardingGlyph { folder, exclamationCircle, session, checkmarkShield, window };

// The picture at the top of a step.
enum class OnboardingArt { sundial, applicationIcon, menuBar };

struct OnboardingButton {
  enum class Style { prominent, standard, link };

  std::string title;
  Style style = Style::standard;
  OnboardingAction action = OnboardingAction::done;
  bool enabled = true;
  // Triggered by Return.
  bool isDefault = false;

  bool operator==(const OnboardingButton&) const = default;
};

struct OnboardingNotice {
  std::string text;  // shown as plain text
  OnboardingGlyph glyph = OnboardingGlyph::exclamationCircle;

  bool operator==(const OnboardingNotice&) const = default;
};

// A boxed list of steps the user takes outside the application, under a caption.
struct OnboardingInstructions {
  struct Row {
    OnboardingGlyph glyph;
    std::string text;
    bool operator==(const Row&) const = default;
  };
  std::string caption;
  std::vector<Row> rows;

  bool operator==(const OnboardingInstructions&) const = default;
};

// One step's content from top to bottom; the view lays it out in this order.
struct OnboardingPage {
  OnboardingArt art = OnboardingArt::sundial;
  std::string heading;
  std::string subheading;
  std::optional<OnboardingInstructions> instructions;
  // The sign-in step keeps its action area at one height, so the window does not jump when the
  // buttons give way to the waiting row.
  std::optional<int> actionAreaHeight;
  std::optional<std::string> waiting;
  std::vector<OnboardingButton> buttons;  // stacked, full width
  std::vector<OnboardingButton> links;    // one row, under the waiting line
  std::optional<OnboardingNotice> notice;
  std::string footnote;

  bool operator==(const OnboardingPage&) const = default;

  // The button Return triggers; none when no button is bound to it or that button is disabled.
  std::optional<OnboardingAction> returnAction() const;
};

OnboardingPage signInPage(const OnboardingState& state);
OnboardingPage screenAccessPage(const OnboardingState& state);
OnboardingPage allSetPage(const OnboardingState& state);
// The page of the current step.
OnboardingPage onboardingPage(const OnboardingState& state);

}  // namespace tallyvane
