#include "app/capture/ScreenCapture.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <utility>

#include <stdexcept>

#include "app/capture/AccessCheckAwaiter.h"
#include "app/capture/CaptureFailure.h"
#include "app/runtime/RunBlocking.h"
#include "app/runtime/TaskScope.h"
#include "app/system/SystemEvents.h"
#include "evidence/ScreenText.h"
#include "evidence/SensitiveActivity.h"
#include "foundation/Cancelled.h"

namespace tallyvane {

ScreenCapture::ScreenCapture(CapturePlatform& platform, SecureInputProbe& secureInput,
                             AccessGiven accessGiven)
    : platform_(platform), secureInput_(secureInput), accessGiven_(std::move(accessGiven)) {}

ScreenCapture::ScreenCapture(CapturePlatform& platform, SecureInputProbe& secureInput,
                             TextRecognizer& recognizer, const SystemEvents& systemEvents,
                             rt::Executor& executor, rt::BlockingPool& capturePool, AccessGiven accessGiven)
    : platform_(platform),
      secureInput_(secureInput),
      accessGiven_(std::move(accessGiven)),
      recognizer_(&recognizer),
      systemEvents_(&systemEvents),
      executor_(&executor),
      onExecutor_(executor),
      capturePool_(&capturePool),
      checks_(std::make_unique<rt::TaskScope>(executor)) {
  accessCheck_ = std::make_shared<PermissionAccessCheck>(
      accessCheckTimeout,
      [this](PermissionAccessCheck::Completion completion) { startAccessCheck(std::move(completion)); },
      [&executor](std::function<void()> work) { executor.post(std::move(work)); });
}

ScreenCapture::~ScreenCapture() {
  work_->close();
}

bool ScreenCapture::sessionIsAvailable() const {
  onExecutor_.check();
  if (systemEvents_ != nullptr && !systemEvents_->sessionIsAvailable()) {
    return false;
  }
  return platform_.sessionIsAvailable();
}

void ScreenCapture::requireRuntime() const {
  if (executor_ == nullptr) {
    throw std::logic_error("this screen capture was made for blocking use only");
  }
}

namespace {

// A job the pool starts after its capture ended does nothing.
CaptureWorkGate::Pass admitted(CaptureWorkGate& gate) {
  CaptureWorkGate::Pass pass = gate.enter();
  if (!pass) {
    throw Cancelled();
  }
  return pass;
}

}  // namespace

ScreenImage ScreenCapture::screenshotOnPool(const std::shared_ptr<CaptureWorkGate>& gate,
                                            CapturePlatform* platform, std::uint32_t window, PixelSize size,
                                            std::stop_token) {
  const CaptureWorkGate::Pass pass = admitted(*gate);
  try {
    return platform->screenshot(window, size.width, size.height);
  } catch (const CaptureWindowGone&) {
    throw CaptureFailure(CaptureFailure::Case::noWindow);
  }
}

ScreenCapture::Evidence ScreenCapture::evidenceOnPool(const std::shared_ptr<CaptureWorkGate>& gate,
                                                      TextRecognizer* recognizer, const ScreenImage& image,
                                                      bool retainImage, std::stop_token) {
  const CaptureWorkGate::Pass pass = admitted(*gate);
  return readEvidence(*recognizer, image, retainImage);
}

void ScreenCapture::probeOnPool(const std::shared_ptr<CaptureWorkGate>& gate, CapturePlatform* platform,
                                std::stop_token) {
  const CaptureWorkGate::Pass pass = admitted(*gate);
  platform->screenAccessProbe();
}

rt::Task<CapturedScreen> ScreenCapture::capture(bool retainImage) {
  onExecutor_.check();
  requireRuntime();
  const Plan plan = prepare();
  auto shoot = rt::runBlocking(*capturePool_, &ScreenCapture::screenshotOnPool, work_, &platform_,
                               plan.window.identifier, plan.size);
  ScreenImage image = co_await std::move(shoot);
  // The desktop moved on while the pool worked: check again before reading anything.
  const std::string title = confirmAfterScreenshot(plan);
  auto read = rt::runBlocking(*capturePool_, &ScreenCapture::evidenceOnPool, work_, recognizer_,
                              std::move(image), retainImage);
  Evidence evidence = co_await std::move(read);
  co_return finish(plan, title, std::move(evidence));
}

void ScreenCapture::startAccessCheck(PermissionAccessCheck::Completion completion) {
  // The check belongs to no caller: a caller that stops waiting leaves it running for the others.
  checks_->spawn([this, completion = std::move(completion)]() -> rt::Task<> {
    PermissionAccessCheck::Outcome outcome;
    try {
      auto probe = rt::runBlocking(*capturePool_, &ScreenCapture::probeOnPool, work_, &platform_);
      co_await std::move(probe);
    } catch (...) {
      outcome = std::current_exception();
    }
    completion(outcome);
  });
}

rt::Task<> ScreenCapture::validateAccess() {
  onExecutor_.check();
  requireRuntime();
  requireScreenAccess();
  try {
    co_await AccessCheckAwaiter(accessCheck_);
  } catch (const PermissionAccessCheck::TimedOut&) {
    throw CaptureFailure(CaptureFailure::Case::accessCheckTimedOut);
  }
  requireScreenAccess();
}

ScreenCapture::PixelSize ScreenCapture::pixelSize(double width, double height) {
  const double scale = std::min(targetLongestSide / std::max(width, height), largestScale);
  const auto side = [scale](double length) {
    const double scaled = std::trunc(length * scale);
    return scaled > smallestPixelSize ? static_cast<int>(scaled) : smallestPixelSize;
  };
  return {side(width), side(height)};
}

ScreenCapture::Plan ScreenCapture::prepare() const {
  if (!sessionIsAvailable()) {
    throw CaptureFailure(CaptureFailure::Case::noWindow);
  }
  if (!screenAccessPreflight()) {
    throw CaptureFailure(CaptureFailure::Case::permission);
  }
  std::optional<FrontApplication> application = platform_.frontmostApplication();
  if (!application) {
    throw CaptureFailure(CaptureFailure::Case::noWindow);
  }
  if (secureInput_.secureInputIsOn()) {
    throw CaptureFailure(CaptureFailure::Case::sensitive);
  }
  if (SensitiveActivity::reason(application->bundleIdentifier)) {
    throw CaptureFailure(CaptureFailure::Case::sensitive);
  }
  const std::vector<CaptureWindow> windows = platform_.windowsOf(application->processIdentifier);
  const auto chosen = std::find_if(windows.begin(), windows.end(), [](const CaptureWindow& window) {
    return window.width > minimumWindowSize && window.height > minimumWindowSize;
  });
  if (chosen == windows.end()) {
    throw CaptureFailure(CaptureFailure::Case::noWindow);
  }
  const std::string title = platform_.windowTitle(chosen->identifier);
  if (SensitiveActivity::reason(application->bundleIdentifier, title)) {
    throw CaptureFailure(CaptureFailure::Case::sensitive);
  }
  return Plan{std::move(*application), *chosen, pixelSize(chosen->width, chosen->height)};
}

ScreenImage ScreenCapture::takeScreenshot(const Plan& plan) const {
  try {
    return platform_.screenshot(plan.window.identifier, plan.size.width, plan.size.height);
  } catch (const CaptureWindowGone&) {
    throw CaptureFailure(CaptureFailure::Case::noWindow);
  }
}

void ScreenCapture::requireSameApplication(const Plan& plan) const {
  const std::int64_t now = platform_.frontmostProcess();
  if (now <= 0 || now != plan.application.processIdentifier) {
    throw CaptureFailure(CaptureFailure::Case::changedApplication);
  }
}

std::string ScreenCapture::confirmAfterScreenshot(const Plan& plan) const {
  requireSameApplication(plan);
  return platform_.windowTitle(plan.window.identifier);
}

ScreenCapture::Evidence ScreenCapture::readEvidence(TextRecognizer& recognizer, const ScreenImage& image,
                                                    bool retainImage) {
  Evidence evidence{ScreenText::recognize(recognizer, image), std::nullopt};
  if (retainImage) {
    std::string jpeg = encodeJpeg(image);
    if (jpeg.empty()) {
      throw CaptureFailure(CaptureFailure::Case::noWindow);
    }
    evidence.jpeg = std::move(jpeg);
  }
  return evidence;
}

CapturedScreen ScreenCapture::finish(const Plan& plan, const std::string& title, Evidence evidence) const {
  if (!sessionIsAvailable()) {
    throw CaptureFailure(CaptureFailure::Case::changedApplication);
  }
  requireSameApplication(plan);
  if (secureInput_.secureInputIsOn()) {
    throw CaptureFailure(CaptureFailure::Case::sensitive);
  }
  if (SensitiveActivity::reason(plan.application.bundleIdentifier, title)) {
    throw CaptureFailure(CaptureFailure::Case::sensitive);
  }
  return CapturedScreen{
      plan.application.localizedName.empty() ? std::string("Unknown") : plan.application.localizedName,
      plan.application.bundleIdentifier,
      ScreenText::bounded(ScreenText::redactKnownSecrets(title), titleBudget),
      std::move(evidence.text),
      std::move(evidence.jpeg),
  };
}

CapturedScreen ScreenCapture::capture(bool retainImage, TextRecognizer& recognizer) const {
  const Plan plan = prepare();
  const ScreenImage image = takeScreenshot(plan);
  const std::string title = confirmAfterScreenshot(plan);
  Evidence evidence = readEvidence(recognizer, image, retainImage);
  return finish(plan, title, std::move(evidence));
}

bool ScreenCapture::screenAccessPreflight() const {
  // The user's answer first: without it the desktop is not even asked.
  return accessGiven_ && accessGiven_() && platform_.screenAccessPreflight();
}

void ScreenCapture::requireScreenAccess() const {
  if (!screenAccessPreflight()) {
    throw CaptureFailure(CaptureFailure::Case::permission);
  }
}

void ScreenCapture::probeScreenAccess() const {
  platform_.screenAccessProbe();
}

std::string ScreenCapture::encodeJpeg(const ScreenImage& image) {
  const auto expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != expected) {
    return {};
  }
  // B, G, R, X bytes are Qt's RGB32 on a little-endian machine.
  const QImage view(image.pixels.data(), image.width, image.height, image.width * 4, QImage::Format_RGB32);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(jpegQuality);
  if (!writer.write(view)) {
    return {};
  }
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace tallyvane
