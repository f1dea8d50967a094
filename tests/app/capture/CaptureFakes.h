#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/system/CapturePlatform.h"
#include "app/system/SecureInputProbe.h"
#include "evidence/TextRecognizer.h"

namespace tallyvane {

// A desktop a capture test arranges by hand: one front application with its windows, hooks that
// change it while a screenshot or recognition runs.
class FakePlatform : public CapturePlatform {
 public:
  bool session = true;
  bool preflight = true;
  std::optional<FrontApplication> front = FrontApplication{42, "org.example.Editor", "Editor"};
  std::vector<CaptureWindow> windows = {{7, 400, 300}};
  std::string title = "notes.txt";
  std::function<void()> duringScreenshot;
  bool windowGone = false;
  int screenshots = 0;
  std::vector<std::pair<int, int>> requestedSizes;

  bool sessionIsAvailable() override { return session; }
  bool screenAccessPreflight() override { return preflight; }
  std::optional<FrontApplication> frontmostApplication() override { return front; }
  std::vector<CaptureWindow> windowsOf(std::int64_t pid) override {
    return front && pid == front->processIdentifier ? windows : std::vector<CaptureWindow>{};
  }
  std::string windowTitle(std::uint32_t) override { return title; }
  ScreenImage screenshot(std::uint32_t, int width, int height) override {
    ++screenshots;
    requestedSizes.emplace_back(width, height);
    if (windowGone) {
      throw CaptureWindowGone();
    }
    if (duringScreenshot) {
      duringScreenshot();
    }
    return ScreenImage{width, height,
                       std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 0xF0)};
  }
  // Runs the probe's body when set (it may throw); counts the probes.
  std::function<void()> duringProbe;
  int probes = 0;
  void screenAccessProbe() override {
    ++probes;
    if (duringProbe) {
      duringProbe();
    }
  }
};

// The user's screen access as the capture asks for it: given, unless a test takes it away.
inline bool accessGiven() {
  return true;
}

class FakeSecureInput : public SecureInputProbe {
 public:
  bool on = false;
  bool secureInputIsOn() override { return on; }
};

class FakeRecognizer : public TextRecognizer {
 public:
  std::vector<RecognizedTextBox> boxes = {{0.8, 0.1, "first line"}, {0.2, 0.1, "password: hunter2 more"}};
  std::function<void()> duringRecognition;
  int calls = 0;
  std::vector<RecognizedTextBox> recognize(const ScreenImage&) override {
    ++calls;
    if (duringRecognition) {
      duringRecognition();
    }
    return boxes;
  }
};

}  // namespace tallyvane
