#include "app/onboarding/OnboardingView.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "app/onboarding/AppBundleDragSource.h"
#include "app/onboarding/OnboardingRouter.h"
#include "app/style/AppearancePreference.h"
#include "app/style/ApplicationPalette.h"
#include "support/app/FakeOnboardingModel.h"
#include "support/app/TextContrast.h"

namespace tallyvane {
namespace {

class RecordingRouter final : public OnboardingRouter {
 public:
  std::vector<std::string> calls;
  void close() override { calls.emplace_back("close"); }
  void open(const QString& id) override { calls.push_back("open " + id.toStdString()); }
  void activate() override { calls.emplace_back("activate"); }
};

struct Shown {
  std::string text;
  bool enabled;
};

std::vector<Shown> buttons(const OnboardingView& view) {
  std::vector<Shown> found;
  for (const auto* button : view.content()->findChildren<QPushButton*>()) {
    found.push_back({button->text().toStdString(), button->isEnabled()});
  }
  return found;
}

QPushButton* button(const OnboardingView& view, const QString& text) {
  for (auto* each : view.content()->findChildren<QPushButton*>()) {
    if (each->text() == text) {
      return each;
    }
  }
  return nullptr;
}

std::vector<std::string> labels(const OnboardingView& view) {
  std::vector<std::string> found;
  for (const auto* label : view.content()->findChildren<QLabel*>()) {
    found.push_back(label->text().toStdString());
  }
  return found;
}

class OnboardingViewTest : public ::testing::Test {
 protected:
  // Shown, as the window follows its model only while it is.
  OnboardingViewTest() {
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
  }

  FakeOnboardingModel model;
  RecordingRouter router;
  OnboardingView view{
      model, router, [] { return std::string("tallyvane.app"); },
      QUrl::fromLocalFile("/home/user/.local/share/applications/app.tallyvane.activity.desktop")};
};

TEST_F(OnboardingViewTest, ReturnBeginsTheSignInOnlyWhileTheButtonsAreEnabled) {
  const struct {
    bool signingIn;
    bool connecting;
    bool outside;
    bool begins;
  } cases[] = {
      {false, false, false, true},
      {false, false, true, false},
      {true, false, false, false},
      {false, true, false, false},
  };
  for (const auto& c : cases) {
    model.calls.clear();
    model.set(
        {.connecting = c.connecting, .signingIn = c.signingIn, .runningOutsideApplications = c.outside});
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(model.calls, c.begins ? std::vector<std::string>{"beginSignIn"} : std::vector<std::string>{})
        << c.signingIn << c.connecting << c.outside;
  }
}

TEST_F(OnboardingViewTest, SignInWidgetsFollowTheModel) {
  model.set({.runningOutsideApplications = true, .error = "Sign-in failed."});
  const auto disabled = buttons(view);
  ASSERT_EQ(disabled.size(), 2u);
  EXPECT_EQ(disabled[0].text, "Sign In with Browser");
  EXPECT_FALSE(disabled[0].enabled);
  EXPECT_EQ(disabled[1].text, "Create an Account");
  EXPECT_FALSE(disabled[1].enabled);
  const auto shown = labels(view);
  EXPECT_NE(
      std::find(shown.begin(), shown.end(), "Install Tallyvane, then open it from your applications menu."),
      shown.end());
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Sign-in failed."), shown.end());

  model.set({});
  button(view, "Create an Account")->click();
  EXPECT_EQ(model.calls, std::vector<std::string>{"beginSignIn"});
  const auto waiting = buttons(view);
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0].text, "Open the Page Again");
  EXPECT_EQ(waiting[1].text, "Cancel");
  button(view, "Open the Page Again")->click();
  button(view, "Cancel")->click();
  EXPECT_EQ(model.calls, (std::vector<std::string>{"beginSignIn", "reopenSignIn", "cancelSignIn"}));
  EXPECT_EQ(buttons(view).size(), 2u);
  EXPECT_EQ(buttons(view)[0].text, "Sign In with Browser");
}

TEST_F(OnboardingViewTest, TextsFromOutsideAreShownAsPlainText) {
  model.set({.error = "<b>Couldn\u2019t</b> sign in"});
  const auto all = view.content()->findChildren<QLabel*>();
  const auto it = std::find_if(all.begin(), all.end(), [](const QLabel* label) {
    return label->text() == QString::fromUtf8("<b>Couldn\u2019t</b> sign in");
  });
  ASSERT_NE(it, all.end());
  EXPECT_EQ((*it)->textFormat(), Qt::PlainText);
}

TEST_F(OnboardingViewTest, WidthStaysAndHeightFollowsTheNoticeButNotTheWaitingRow) {
  const int plain = view.height();
  EXPECT_EQ(view.width(), 420);
  model.set({.signingIn = true});
  EXPECT_EQ(view.height(), plain);
  model.set({.connecting = true});
  EXPECT_EQ(view.height(), plain);
  model.set({.error = "Sign-in failed."});
  EXPECT_GT(view.height(), plain);
  EXPECT_EQ(view.width(), 420);
  model.beginSignIn();  // clears the error
  EXPECT_EQ(view.height(), plain);
}

TEST_F(OnboardingViewTest, ViewYourDayClosesThenOpensTheActivityWindowThenActivates) {
  model.set({.connected = true, .setupComplete = true});
  button(view, "View Your Day")->click();
  EXPECT_EQ(router.calls, (std::vector<std::string>{"close", "open activity", "activate"}));
  router.calls.clear();
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(router.calls, std::vector<std::string>{"close"});
  EXPECT_TRUE(model.calls.empty());
}

TEST_F(OnboardingViewTest, TurningOnAutoTrackAndNotNowMoveBetweenSteps) {
  model.set({.connected = true, .autoTrackPostponed = true});
  ASSERT_NE(button(view, "Turn On Auto Track"), nullptr);
  button(view, "Turn On Auto Track")->click();
  EXPECT_TRUE(router.calls.empty());
  ASSERT_NE(button(view, "Not Now"), nullptr);
  const auto widgets = view.content()->findChildren<QWidget*>();
  EXPECT_EQ(std::count_if(widgets.begin(), widgets.end(),
                          [](QWidget* each) { return dynamic_cast<AppBundleDragSource*>(each) != nullptr; }),
            1);
  button(view, "Not Now")->click();
  EXPECT_EQ(model.calls, (std::vector<std::string>{"resumeAutoTrackSetup", "postponeAutoTrack"}));
  EXPECT_NE(button(view, "Turn On Auto Track"), nullptr);
}

// Set up, but in a session whose screen cannot be read: asked to explain, the window shows the
// screen step's way out, and "Not Now" goes back to the activity window it was asked from, putting
// nothing off and never saying that Auto Track fills in the day.
TEST_F(OnboardingViewTest, AnExplanationOfScreenAccessAfterSetupEndsWithNotNow) {
  model.set({.connected = true, .setupComplete = true});
  ASSERT_NE(button(view, "View Your Day"), nullptr);
  view.explainScreenAccess();
  const auto shown = labels(view);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "This session uses Wayland"), shown.end());
  ASSERT_NE(button(view, "Not Now"), nullptr);
  button(view, "Not Now")->click();
  EXPECT_TRUE(model.calls.empty());
  EXPECT_EQ(router.calls, (std::vector<std::string>{"close", "open activity", "activate"}));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const std::string& text : labels(view))
    EXPECT_EQ(text.find("fills in your day"), std::string::npos) << text;
}

// On X11 the screen can be read, and the step asks the user first: Return gives the access (it is
// the prominent button's action), and the test capture follows; "Not Now" gives nothing. A Wayland
// session keeps its explanation, where Return does nothing.
TEST_F(OnboardingViewTest, OnX11TheScreenStepAsksAndReturnAllows) {
  model.set({.connected = true, .screenReadable = true});
  const auto shown = labels(view);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "While Auto Track is on"), shown.end());
  ASSERT_NE(button(view, "Allow Screen Access"), nullptr);
  ASSERT_NE(button(view, "Not Now"), nullptr);
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(model.calls, std::vector<std::string>{"allowScreenAccess"});
  EXPECT_EQ(view.page().heading, "Almost done") << "the test capture runs";

  model.calls.clear();
  model.set({.connected = true, .screenReadable = true});
  button(view, "Not Now")->click();
  EXPECT_EQ(model.calls, std::vector<std::string>{"postponeAutoTrack"});
  EXPECT_FALSE(model.values.screenPermission);

  model.calls.clear();
  model.set({.connected = true});
  const auto wayland = labels(view);
  EXPECT_NE(std::find(wayland.begin(), wayland.end(), "This session uses Wayland"), wayland.end());
  EXPECT_EQ(button(view, "Allow Screen Access"), nullptr);
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_TRUE(model.calls.empty());
}

// Access taken back after setup: the activity window's notice opens the step, which offers to give
// it again and never gives it by itself; "Not Now" goes back to the activity window.
TEST_F(OnboardingViewTest, AnExplanationOnX11OffersToAllowAgain) {
  model.set({.connected = true, .setupComplete = true, .screenReadable = true});
  view.explainScreenAccess();
  ASSERT_NE(button(view, "Allow Screen Access"), nullptr);
  EXPECT_TRUE(model.calls.empty());
  button(view, "Not Now")->click();
  EXPECT_TRUE(model.calls.empty());
  EXPECT_EQ(router.calls, (std::vector<std::string>{"close", "open activity", "activate"}));

  router.calls.clear();
  view.explainScreenAccess();
  button(view, "Allow Screen Access")->click();
  EXPECT_EQ(model.calls, std::vector<std::string>{"allowScreenAccess"});
  EXPECT_TRUE(router.calls.empty());
}

TEST_F(OnboardingViewTest, ReturnInTheScreenAccessStepTriesAgainOnlyAfterAFailedCapture) {
  model.set({.connected = true, .screenPermission = true});
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_TRUE(model.calls.empty());
  model.set({.connected = true, .screenPermission = true, .captureDeclined = true});
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(model.calls, std::vector<std::string>{"retryCaptureAccess"});
  model.calls.clear();
  model.set({.connected = true});
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_TRUE(model.calls.empty());
}

// Each page in the scheme the desktop wishes, over the toolkit's own light palette, and the pages
// after a switch while the window is shown: every text stays readable, and whole.
TEST(OnboardingViewSchemes, EveryTextIsReadableInBothSchemes) {
  using Values = FakeOnboardingModel::Values;
  FixedAppearancePreference preference;
  const ApplicationPalette palette(preference);
  for (const auto& [name, values] : std::vector<std::pair<QString, Values>>{
           {"sign in", {}},
           {"sign in waiting", {.signingIn = true}},
           {"sign in outside", {.runningOutsideApplications = true}},
           {"sign in error", {.error = "That sign-in has ended. Choose Sign In with Browser to try again."}},
           {"screen", {.connected = true}},
           {"screen allow", {.connected = true, .screenReadable = true}},
           {"screen checking", {.connected = true, .screenPermission = true}},
           {"screen declined", {.connected = true, .screenPermission = true, .captureDeclined = true}},
           {"all set", {.connected = true, .setupComplete = true, .loginEnabled = true}},
           {"all set postponed", {.connected = true, .autoTrackPostponed = true}}}) {
    preference.setColorScheme(ActivityAppearance::ColorScheme::light);
    FakeOnboardingModel model;
    model.values = values;
    RecordingRouter router;
    OnboardingView view(
        model, router, [] { return std::string("tallyvane.app"); }, QUrl());
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    // The panel illustration's clock is part of its picture.
    const std::vector<QString> pictured{QStringLiteral("9:41")};
    testing::expectReadable(view, "light onboarding " + name, pictured);
    testing::expectWhole(view, "light onboarding " + name);
    preference.setColorScheme(ActivityAppearance::ColorScheme::dark);
    testing::expectReadable(view, "dark onboarding " + name, pictured);
    testing::expectWhole(view, "dark onboarding " + name);
  }
}

QPalette darkPalette();

TEST_F(OnboardingViewTest, BuildsOnlyForANewPageAndNothingWhileHidden) {
  using Values = FakeOnboardingModel::Values;
  const Values steady{};
  model.set(steady);
  const int built = view.builds();
  const QWidget* content = view.content();
  // The controller announces every change, many a second while Auto Track records; none of
  // these changes the page.
  for (int tick = 0; tick < 50; ++tick) {
    model.set(steady);
  }
  EXPECT_EQ(view.builds(), built);
  EXPECT_EQ(view.content(), content);

  Values failed = steady;
  failed.error = "Sign-in failed.";
  model.set(failed);
  EXPECT_EQ(view.builds(), built + 1);
  const auto shown = labels(view);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Sign-in failed."), shown.end());

  view.hide();
  for (int tick = 0; tick < 50; ++tick) {
    model.set(tick % 2 == 0 ? steady : failed);
  }
  view.redraw();
  EXPECT_EQ(view.builds(), built + 1) << "a hidden window builds nothing";
  model.set(steady);
  view.show();
  EXPECT_EQ(view.builds(), built + 2) << "shown again: the page as the model has it now";
  const auto after = labels(view);
  EXPECT_EQ(std::find(after.begin(), after.end(), "Sign-in failed."), after.end());

  view.hide();
  model.set(steady);
  view.show();
  EXPECT_EQ(view.builds(), built + 2) << "the page it shows already";
  view.setPalette(darkPalette());
  EXPECT_EQ(view.builds(), built + 3) << "new colours build the same page again";
}

QPalette darkPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(0x18, 0x18, 0x16));
  palette.setColor(QPalette::WindowText, QColor(0xF4, 0xF3, 0xEF));
  return palette;
}

// Writes one picture of every state of the window, light and dark, when TALLYVANE_SCREENSHOTS
// names a folder.
TEST(OnboardingViewScreenshots, Screenshots) {
  const QString folder = qEnvironmentVariable("TALLYVANE_SCREENSHOTS");
  if (folder.isEmpty()) {
    GTEST_SKIP() << "set TALLYVANE_SCREENSHOTS to a folder to save the onboarding window";
  }
  using Values = FakeOnboardingModel::Values;
  const struct {
    const char* name;
    Values values;
  } states[] = {
      {"sign-in", {}},
      {"sign-in-waiting", {.signingIn = true}},
      {"sign-in-outside", {.runningOutsideApplications = true}},
      {"sign-in-error", {.error = "That sign-in has ended. Choose Sign In with Browser to try again."}},
      {"screen-wayland", {.connected = true}},
      {"screen-allow", {.connected = true, .screenReadable = true}},
      {"screen-checking", {.connected = true, .screenPermission = true}},
      {"screen-declined", {.connected = true, .screenPermission = true, .captureDeclined = true}},
      {"all-set", {.connected = true, .setupComplete = true, .loginEnabled = true}},
      {"all-set-postponed", {.connected = true, .autoTrackPostponed = true}},
  };
  // As users see it: the desktop's wish over the toolkit's own light palette.
  FixedAppearancePreference preference;
  const ApplicationPalette palette(preference);
  for (const auto& state : states) {
    for (bool dark : {false, true}) {
      preference.setColorScheme(dark ? ActivityAppearance::ColorScheme::dark
                                     : ActivityAppearance::ColorScheme::light);
      FakeOnboardingModel model;
      model.values = state.values;
      RecordingRouter router;
      OnboardingView view(
          model, router, [] { return std::string("tallyvane.app"); }, QUrl());
      view.setAttribute(Qt::WA_DontShowOnScreen);
      view.show();
      const QString path = QDir(folder).filePath(
          QStringLiteral("onboarding-%1-%2.png").arg(QString::fromUtf8(state.name), dark ? "dark" : "light"));
      EXPECT_TRUE(view.grab().save(path)) << path.toStdString();
    }
  }
}

}  // namespace
}  // namespace tallyvane
