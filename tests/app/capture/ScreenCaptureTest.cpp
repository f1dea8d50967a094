#include "app/capture/ScreenCapture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "CaptureFakes.h"
#include "app/capture/CaptureFailure.h"

namespace tallyvane {
namespace {

using Case = CaptureFailure::Case;

class ScreenCaptureTest : public ::testing::Test {
 protected:
  FakePlatform platform;
  FakeSecureInput secureInput;
  FakeRecognizer recognizer;
  bool given = true;
  ScreenCapture capture{platform, secureInput, [this] { return given; }};

  Case failureOf(bool retainImage = false) {
    try {
      capture.capture(retainImage, recognizer);
    } catch (const CaptureFailure& failure) {
      return failure.failureCase();
    }
    ADD_FAILURE() << "the capture succeeded";
    return Case::permission;
  }
};

TEST(ScreenCaptureSizeTest, ScalesTheLongestSideTowardsTargetButAtMostTwice) {
  struct Row {
    double width, height;
    int pixelWidth, pixelHeight;
  };
  const Row rows[] = {
      {400, 300, 800, 600},      // capped at twice the size
      {1000, 1000, 1440, 1440},  //
      {2880, 1800, 1440, 900},   //
      {1512, 982, 1440, 935},    // the short side truncated
      {81, 81, 162, 162},        //
      {5000, 1, 1440, 2},        // never below two pixels
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ScreenCapture::pixelSize(row.width, row.height),
              (ScreenCapture::PixelSize{row.pixelWidth, row.pixelHeight}))
        << row.width << " x " << row.height;
  }
}

TEST(CaptureFailureTest, EachCaseHasItsOneSentenceInLinuxWords) {
  const std::pair<Case, std::string> rows[] = {
      {Case::permission,
       "Screen Recording access is required. Turn it on in Settings, then reopen Tallyvane."},
      {Case::noWindow, "No visible foreground window is available."},
      {Case::changedApplication, "The foreground application changed during capture."},
      {Case::accessCheckTimedOut,
       "The display server has not finished checking screen access. Tallyvane will retry. If this continues, "
       "quit and reopen Tallyvane."},
      {Case::sensitive, "Private activity"},
  };
  for (const auto& [failureCase, text] : rows) {
    const CaptureFailure failure(failureCase);
    EXPECT_EQ(failure.userText(), text);
    EXPECT_STREQ(failure.what(), text.c_str());
    EXPECT_EQ(failure, CaptureFailure(failureCase));
  }
}

TEST_F(ScreenCaptureTest, CapturesTheFirstLargeEnoughWindowWithRedactedTitleAndText) {
  platform.windows = {{5, 60, 60}, {6, 80, 400}, {7, 400, 300}, {8, 1000, 1000}};
  platform.title = "token password=abc123 - Editor";
  const CapturedScreen screen = capture.capture(false, recognizer);
  EXPECT_EQ(screen.application, "Editor");
  EXPECT_EQ(screen.bundleIdentifier, "org.example.Editor");
  EXPECT_EQ(screen.title, "token [redacted credential] - Editor");
  EXPECT_EQ(screen.text, "first line\n[redacted credential] more");
  EXPECT_FALSE(screen.jpeg);
  ASSERT_EQ(platform.requestedSizes.size(), 1u);
  EXPECT_EQ(platform.requestedSizes.front(), std::make_pair(800, 600));
}

TEST_F(ScreenCaptureTest, KeepsAJpegOnlyWhenAsked) {
  const CapturedScreen screen = capture.capture(true, recognizer);
  ASSERT_TRUE(screen.jpeg);
  const QImage decoded =
      QImage::fromData(QByteArray(screen.jpeg->data(), static_cast<qsizetype>(screen.jpeg->size())), "JPEG");
  EXPECT_EQ(decoded.size(), QSize(800, 600));
}

TEST_F(ScreenCaptureTest, NamelessApplicationIsUnknownAndTitleIsCutAtACharacter) {
  platform.front->localizedName.clear();
  platform.title = std::string(499, 'a') + "\xC3\xA4";
  const CapturedScreen screen = capture.capture(false, recognizer);
  EXPECT_EQ(screen.application, "Unknown");
  EXPECT_EQ(screen.title, std::string(499, 'a'));
}

TEST_F(ScreenCaptureTest, RefusesBeforeTheScreenshot) {
  struct Row {
    const char* name;
    std::function<void(FakePlatform&, FakeSecureInput&)> arrange;
    Case expected;
  };
  const Row rows[] = {
      {"session unavailable", [](FakePlatform& p, FakeSecureInput&) { p.session = false; }, Case::noWindow},
      {"preflight denied", [](FakePlatform& p, FakeSecureInput&) { p.preflight = false; }, Case::permission},
      {"no front application", [](FakePlatform& p, FakeSecureInput&) { p.front.reset(); }, Case::noWindow},
      {"secure input", [](FakePlatform&, FakeSecureInput& s) { s.on = true; }, Case::sensitive},
      {"sensitive application",
       [](FakePlatform& p, FakeSecureInput&) { p.front->bundleIdentifier = "org.keepassxc.KeePassXC"; },
       Case::sensitive},
      {"private browser window",
       [](FakePlatform& p, FakeSecureInput&) {
         p.front->bundleIdentifier = "org.mozilla.firefox";
         p.title = "Start page - Private Browsing";
       },
       Case::sensitive},
      {"only windows of exactly 80",
       [](FakePlatform& p, FakeSecureInput&) {
         p.windows = {{1, 80, 500}, {2, 500, 80}};
       },
       Case::noWindow},
      {"no windows", [](FakePlatform& p, FakeSecureInput&) { p.windows.clear(); }, Case::noWindow},
  };
  for (const Row& row : rows) {
    FakePlatform fresh;
    FakeSecureInput freshInput;
    row.arrange(fresh, freshInput);
    const ScreenCapture local(fresh, freshInput, accessGiven);
    try {
      local.capture(false, recognizer);
      ADD_FAILURE() << row.name << ": captured";
    } catch (const CaptureFailure& failure) {
      EXPECT_EQ(failure.failureCase(), row.expected) << row.name;
    }
    EXPECT_EQ(fresh.screenshots, 0) << row.name;
  }
  EXPECT_EQ(recognizer.calls, 0);
}

TEST_F(ScreenCaptureTest, ApplicationSwitchDuringTheScreenshotSkipsRecognition) {
  platform.duringScreenshot = [this] { platform.front = FrontApplication{43, "org.example.Other", "Other"}; };
  EXPECT_EQ(failureOf(), Case::changedApplication);
  EXPECT_EQ(recognizer.calls, 0);
}

TEST_F(ScreenCaptureTest, ChangesDuringRecognitionRefuse) {
  struct Row {
    const char* name;
    std::function<void(FakePlatform&, FakeSecureInput&)> change;
    Case expected;
  };
  const Row rows[] = {
      {"application switched",
       [](FakePlatform& p, FakeSecureInput&) {
         p.front = FrontApplication{43, "", ""};
       },
       Case::changedApplication},
      {"application gone", [](FakePlatform& p, FakeSecureInput&) { p.front.reset(); },
       Case::changedApplication},
      {"session gone", [](FakePlatform& p, FakeSecureInput&) { p.session = false; },
       Case::changedApplication},
      {"password field focused", [](FakePlatform&, FakeSecureInput& s) { s.on = true; }, Case::sensitive},
  };
  for (const Row& row : rows) {
    FakePlatform fresh;
    FakeSecureInput freshInput;
    FakeRecognizer freshRecognizer;
    freshRecognizer.duringRecognition = [&] { row.change(fresh, freshInput); };
    const ScreenCapture local(fresh, freshInput, accessGiven);
    try {
      local.capture(true, freshRecognizer);
      ADD_FAILURE() << row.name << ": captured";
    } catch (const CaptureFailure& failure) {
      EXPECT_EQ(failure.failureCase(), row.expected) << row.name;
    }
  }
}

TEST_F(ScreenCaptureTest, TitleTurningPrivateAfterTheScreenshotRefuses) {
  platform.front->bundleIdentifier = "com.google.Chrome";
  platform.duringScreenshot = [this] { platform.title = "New Tab (Incognito)"; };
  EXPECT_EQ(failureOf(), Case::sensitive);
}

TEST_F(ScreenCaptureTest, UnmappedWindowIsNoWindowAndPlatformErrorsPassUnchanged) {
  platform.windowGone = true;
  EXPECT_EQ(failureOf(), Case::noWindow);

  struct Broken : FakePlatform {
    std::vector<CaptureWindow> windowsOf(std::int64_t) override { throw std::runtime_error("display lost"); }
  } broken;
  const ScreenCapture local(broken, secureInput, accessGiven);
  EXPECT_THROW(local.capture(false, recognizer), std::runtime_error);
}

TEST_F(ScreenCaptureTest, RecognitionFailurePassesUnchanged) {
  recognizer.duringRecognition = [] { throw std::runtime_error("engine failed"); };
  EXPECT_THROW(capture.capture(false, recognizer), std::runtime_error);
}

TEST_F(ScreenCaptureTest, AccessPreflightRefusesWithPermission) {
  platform.preflight = false;
  try {
    capture.requireScreenAccess();
    ADD_FAILURE() << "access granted";
  } catch (const CaptureFailure& failure) {
    EXPECT_EQ(failure.failureCase(), Case::permission);
  }
}

// The desktop would let the screen be read; the user has not said yes.
TEST_F(ScreenCaptureTest, WithoutTheUsersScreenAccessNothingIsRead) {
  given = false;
  EXPECT_EQ(failureOf(), Case::permission);
  EXPECT_THROW(capture.requireScreenAccess(), CaptureFailure);
  EXPECT_EQ(platform.screenshots, 0);
  EXPECT_EQ(recognizer.calls, 0);

  const ScreenCapture unasked(platform, secureInput, nullptr);
  EXPECT_THROW(unasked.capture(false, recognizer), CaptureFailure) << "no answer counts as no";
  EXPECT_EQ(platform.screenshots, 0);
}

TEST(ScreenCaptureJpegTest, EmptyImageEncodesToNothing) {
  EXPECT_TRUE(ScreenCapture::encodeJpeg(ScreenImage{}).empty());
  EXPECT_TRUE(ScreenCapture::encodeJpeg(ScreenImage{4, 4, std::vector<std::uint8_t>(3)}).empty());
}

}  // namespace
}  // namespace tallyvane
