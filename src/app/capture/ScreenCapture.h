#pragma once

#include <optional>
#include <string>

#include "app/capture/CapturedScreen.h"
#include "app/system/CapturePlatform.h"
#include "app/system/SecureInputProbe.h"
#include "evidence/TextRecognizer.h"

namespace tallyvane {

// Takes the evidence of one observation: the front-most normal window of the front application,
// its recognised and redacted text, its redacted title and, when asked, a JPEG. It refuses
// whenever the evidence could be private, checking before the screenshot and again after each
// wait, and fails when the front application changed meanwhile.
//
// The capture is split at its waits (screenshot, recognition) so an asynchronous caller can run
// the slow parts elsewhere and re-check between them; `capture` runs them all in a row.
class ScreenCapture {
 public:
  static constexpr double minimumWindowSize = 80;
  static constexpr double targetLongestSide = 1440;
  static constexpr double largestScale = 2;
  static constexpr int smallestPixelSize = 2;
  static constexpr int jpegQuality = 65;
  static constexpr std::size_t titleBudget = 500;

  struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
  };

  // What the checks before the screenshot decided.
  struct Plan {
    FrontApplication application;
    CaptureWindow window;
    PixelSize size;
  };

  // What the background part produces from the screenshot.
  struct Evidence {
    std::string text;
    std::optional<std::string> jpeg;
  };

  ScreenCapture(CapturePlatform& platform, SecureInputProbe& secureInput);

  bool sessionIsAvailable() const;

  // The whole capture, blocking; recognition runs on the calling thread with `recognizer`.
  CapturedScreen capture(bool retainImage, TextRecognizer& recognizer) const;

  // Every check before the screenshot, and the window and size to take.
  Plan prepare() const;
  ScreenImage takeScreenshot(const Plan& plan) const;
  // The checks right after the screenshot; gives the window's title as read then.
  std::string confirmAfterScreenshot(const Plan& plan) const;
  // Recognition and encoding; touches nothing but its arguments, so it may run on any thread.
  static Evidence readEvidence(TextRecognizer& recognizer, const ScreenImage& image, bool retainImage);
  // The checks after recognition, then the result.
  CapturedScreen finish(const Plan& plan, const std::string& title, Evidence evidence) const;

  // Screenshot pixels for a window of the given logical size: the longest side near 1440 pixels,
  // never more than twice the window's size.
  static PixelSize pixelSize(double width, double height);

  // Throws `CaptureFailure` permission when the screen may not be captured.
  void requireScreenAccess() const;
  // The underlying screen access check: a tiny screenshot whose failure is passed on.
  void probeScreenAccess() const;

  // The screenshot as JPEG at `jpegQuality`; empty when encoding yields nothing.
  static std::string encodeJpeg(const ScreenImage& image);

 private:
  void requireSameApplication(const Plan& plan) const;

  CapturePlatform& platform_;
  SecureInputProbe& secureInput_;
};

}  // namespace tallyvane
