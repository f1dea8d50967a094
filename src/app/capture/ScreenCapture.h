#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "app/capture/CaptureWorkGate.h"
#include "app/capture/CapturedScreen.h"
#include "app/runtime/BlockingPool.h"
#include "app/runtime/Executor.h"
#include "app/runtime/Task.h"
#include "app/runtime/ThreadChecker.h"
#include "app/system/CapturePlatform.h"
#include "app/system/SecureInputProbe.h"
#include "evidence/PermissionAccessCheck.h"
#include "evidence/TextRecognizer.h"

namespace tallyvane {

class SystemEvents;

namespace rt {
class TaskScope;
}

// Takes the evidence of one observation: the front-most normal window of the front application,
// its recognised and redacted text, its redacted title and, when asked, a JPEG. It refuses
// whenever the evidence could be private, checking before the screenshot and again after each
// wait, and fails when the front application changed meanwhile.
//
// The capture is split at its waits (screenshot, recognition): the asynchronous `capture` runs the
// checks on the executor's thread, the screenshot and the recognition on the capture pool, and
// re-checks after each; the blocking `capture` runs them all in a row on the calling thread.
//
// `validateAccess` proves screen access with a tiny screenshot shared by every caller (one check
// at a time), each caller waiting at most `accessCheckTimeout` on the continuous clock.
class ScreenCapture {
 public:
  static constexpr double minimumWindowSize = 80;
  static constexpr double targetLongestSide = 1440;
  static constexpr double largestScale = 2;
  static constexpr int smallestPixelSize = 2;
  static constexpr int jpegQuality = 65;
  static constexpr std::size_t titleBudget = 500;
  static constexpr std::chrono::seconds accessCheckTimeout{8};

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

  // Whether the user lets the screen be read: the application's own switch, since the desktop
  // lets any program read it. Asked with every access preflight, on the thread that runs the
  // checks; without it (or with none given) every capture and access check is refused as one the
  // desktop refuses.
  using AccessGiven = std::function<bool()>;

  // The blocking steps only (no asynchronous face, no session events).
  ScreenCapture(CapturePlatform& platform, SecureInputProbe& secureInput, AccessGiven accessGiven);
  // The application's capture: its asynchronous operations run on `executor` (the main thread),
  // the screenshot, the recognition with `recognizer` and the access check on `capturePool`. All
  // the arguments outlive the capture; destroying it waits for the screenshot, recognition or
  // probe in progress on the pool, so the desktop and the recognizer may go right after it.
  ScreenCapture(CapturePlatform& platform, SecureInputProbe& secureInput, TextRecognizer& recognizer,
                const SystemEvents& systemEvents, rt::Executor& executor, rt::BlockingPool& capturePool,
                AccessGiven accessGiven);
  ~ScreenCapture();
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  // The user's session is active and unlocked, and the display shows the desktop (no screen
  // saver). Read on the executor's thread.
  bool sessionIsAvailable() const;

  // One capture; fails with `CaptureFailure` or the platform's or recognizer's error, and with
  // `Cancelled` when the task is stopped (a screenshot or text then still on the pool is dropped).
  rt::Task<CapturedScreen> capture(bool retainImage);

  // Returns when screen access is proven; fails with `CaptureFailure` permission (the preflight
  // says no, before or after the check), `accessCheckTimedOut` (no answer within
  // `accessCheckTimeout` of this call), the check's own error unchanged, or `Cancelled`.
  rt::Task<> validateAccess();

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

  // The user gave screen access and the desktop lets the screen be read.
  bool screenAccessPreflight() const;
  // Throws `CaptureFailure` permission when the screen may not be captured.
  void requireScreenAccess() const;
  // The underlying screen access check: a tiny screenshot whose failure is passed on.
  void probeScreenAccess() const;

  // The screenshot as JPEG at `jpegQuality`; empty when encoding yields nothing.
  static std::string encodeJpeg(const ScreenImage& image);

 private:
  void requireSameApplication(const Plan& plan) const;
  void requireRuntime() const;
  // Starts the access check on the pool; its completion always comes, unless the capture is
  // destroyed first.
  void startAccessCheck(PermissionAccessCheck::Completion completion);

  // Pool steps: they own what they use, so a result that arrives after its caller stopped waiting
  // touches nothing but itself.
  static ScreenImage screenshotOnPool(const std::shared_ptr<CaptureWorkGate>& gate, CapturePlatform* platform,
                                      std::uint32_t window, PixelSize size, std::stop_token stop);
  static Evidence evidenceOnPool(const std::shared_ptr<CaptureWorkGate>& gate, TextRecognizer* recognizer,
                                 const ScreenImage& image, bool retainImage, std::stop_token stop);
  static void probeOnPool(const std::shared_ptr<CaptureWorkGate>& gate, CapturePlatform* platform,
                          std::stop_token stop);

  CapturePlatform& platform_;
  SecureInputProbe& secureInput_;
  AccessGiven accessGiven_;
  TextRecognizer* recognizer_ = nullptr;
  const SystemEvents* systemEvents_ = nullptr;
  rt::Executor* executor_ = nullptr;
  // The executor's thread, or without one the thread that checks first: where the checks run.
  [[no_unique_address]] rt::ThreadChecker onExecutor_;
  rt::BlockingPool* capturePool_ = nullptr;
  std::shared_ptr<PermissionAccessCheck> accessCheck_;
  // Shared with the pool jobs, which outlive their tasks.
  std::shared_ptr<CaptureWorkGate> work_ = std::make_shared<CaptureWorkGate>();
  // The running access checks; declared last so they end before anything they use.
  std::unique_ptr<rt::TaskScope> checks_;
};

}  // namespace tallyvane
