#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "evidence/TextRecognizer.h"

namespace tallyvane {

// The application in front, as the screen capture sees it.
struct FrontApplication {
  std::int64_t processIdentifier = 0;
  // A valid application identifier, or empty text when it has none.
  std::string bundleIdentifier;
  // Empty when the application has no name.
  std::string localizedName;

  bool operator==(const FrontApplication&) const = default;
};

// One of the front application's windows that could be captured.
struct CaptureWindow {
  std::uint32_t identifier = 0;
  // Size in logical pixels (device pixels divided by the screen's scale).
  double width = 0;
  double height = 0;

  bool operator==(const CaptureWindow&) const = default;
};

// The window went away or is no longer mapped, so it has no pixels to give.
class CaptureWindowGone : public std::exception {
 public:
  const char* what() const noexcept override { return "the window is gone"; }
};

// What the screen capture needs from the desktop. Every call may be made from any thread.
class CapturePlatform {
 public:
  virtual ~CapturePlatform() = default;

  // The user's session is in front and the screen is not locked.
  virtual bool sessionIsAvailable() = 0;
  // Whether screens may be captured at all (a display that allows it, with what capture needs).
  virtual bool screenAccessPreflight() = 0;
  virtual std::optional<FrontApplication> frontmostApplication() = 0;
  // The process of the application in front, as `frontmostApplication` names it (0 when there is
  // none), without resolving its names: what telling a change of application needs.
  virtual std::int64_t frontmostProcess() {
    const std::optional<FrontApplication> front = frontmostApplication();
    return front ? front->processIdentifier : 0;
  }
  // The application's viewable normal windows, front to back. Throws the platform's error when
  // the windows cannot be listed.
  virtual std::vector<CaptureWindow> windowsOf(std::int64_t processIdentifier) = 0;
  // The window's title; empty when it has none.
  virtual std::string windowTitle(std::uint32_t window) = 0;
  // The window's own pixels (never another window's on top of it), scaled to the given size.
  // Throws `CaptureWindowGone` when the window is gone or unmapped, or the platform's error.
  virtual ScreenImage screenshot(std::uint32_t window, int pixelWidth, int pixelHeight) = 0;
  // Takes a 16 by 16 pixel image of the screen and discards it; throws when that fails.
  virtual void screenAccessProbe() = 0;
};

}  // namespace tallyvane
