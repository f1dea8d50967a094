#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "BuildConfiguration.h"
#include "app/capture/CaptureFailure.h"
#include "app/capture/ScreenCapture.h"
#include "evidence/InputActivity.h"
#include "platform/dbus/AtSpiSecureInputProbe.h"
#include "platform/ocr/TesseractRecognizer.h"
#include "platform/x11/ApplicationNames.h"
#include "platform/x11/X11CapturePlatform.h"

namespace tallyvane {
namespace {

using Case = CaptureFailure::Case;

class NoSecureInput : public SecureInputProbe {
 public:
  bool secureInputIsOn() override { return false; }
};

// One running test window.
struct Window {
  std::unique_ptr<QProcess> process;
  std::int64_t pid = 0;
  std::uint32_t id = 0;
  std::uint32_t tinyId = 0;

  ~Window() {
    if (process) {
      process->kill();
      process->waitForFinished(5000);
    }
  }
};

std::unique_ptr<Window> launch(const QStringList& arguments, const QProcessEnvironment& environment =
                                                                 QProcessEnvironment::systemEnvironment()) {
  auto window = std::make_unique<Window>();
  window->process = std::make_unique<QProcess>();
  window->process->setProcessEnvironment(environment);
  window->process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  window->process->start(TALLYVANE_CAPTURE_TEST_WINDOW, arguments);
  if (!window->process->waitForStarted(10000)) {
    ADD_FAILURE() << "the test window did not start";
    return window;
  }
  window->pid = window->process->processId();
  QByteArray output;
  while (!output.contains('\n') && window->process->waitForReadyRead(20000)) {
    output += window->process->readAllStandardOutput();
  }
  const QList<QByteArray> words = output.trimmed().split(' ');
  if (words.size() != 3 || words[0] != "ready") {
    ADD_FAILURE() << "the test window did not become ready: " << output.toStdString();
    return window;
  }
  window->id = words[1].toUInt();
  window->tinyId = words[2].toUInt();
  return window;
}

void runTool(const QStringList& arguments, const QString& program = "xdotool") {
  QProcess tool;
  tool.start(program, arguments);
  ASSERT_TRUE(tool.waitForFinished(10000));
  EXPECT_EQ(tool.exitCode(), 0) << program.toStdString() << " " << arguments.join(' ').toStdString();
}

// Names the window's application the way GTK (_GTK_APPLICATION_ID) or KDE
// (_KDE_NET_WM_DESKTOP_FILE) applications do.
void nameApplication(const Window& window, const QString& property, const QString& id) {
  runTool({"-id", QString::number(window.id), "-f", property, "8u", "-set", property, id}, "xprop");
}

// Runs Qt's event loop until the condition holds, for at most about 20 seconds.
bool eventuallyHolds(const std::function<bool()>& condition) {
  for (int attempt = 0; attempt < 400; ++attempt) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (condition()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return condition();
}

// A plain window of one colour on a connection of its own, as a small application makes it.
struct PlainWindow {
  xcb_connection_t* connection = nullptr;
  xcb_window_t id = XCB_WINDOW_NONE;

  PlainWindow() : connection(xcb_connect(nullptr, nullptr)) {}
  ~PlainWindow() { xcb_disconnect(connection); }
  PlainWindow(const PlainWindow&) = delete;
  PlainWindow& operator=(const PlainWindow&) = delete;

  // The id this connection's first window gets.
  xcb_window_t nextId() { return id = xcb_generate_id(connection); }

  // Maps the window named by `nextId` and waits (bounded) until it is viewable.
  bool show(std::uint32_t colour) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::uint32_t values[] = {colour};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, screen->root, 80, 80, 320, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_map_window(connection, id);
    xcb_flush(connection);
    return eventuallyHolds([this] {
      std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
          xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr),
          &std::free);
      return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    });
  }
};

class X11CaptureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    const std::filesystem::path applications = std::filesystem::path(dataHome) / "applications";
    std::filesystem::create_directories(applications);
    std::ofstream(applications / "org.example.TallyvanePad.desktop")
        << "[Desktop Entry]\nType=Application\nName=Tallyvane Test Pad\nExec=true\n";
  }

  X11CapturePlatform platform;
  NoSecureInput secureInput;
  ScreenCapture capture{platform, secureInput, [] { return true; }};
  TesseractRecognizer recognizer{TesseractRecognizer::Options{2, {}, "eng"}};

  // Activates the window and waits (bounded) until its application is in front.
  void activate(const Window& window) {
    runTool({"windowactivate", QString::number(window.id)});
    for (int attempt = 0; attempt < 200; ++attempt) {
      const auto front = platform.frontmostApplication();
      if (front && front->processIdentifier == window.pid) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "the window never came to the front";
  }

  // A window redirected a moment ago shows its own pixels only after its next repaint, so the
  // very first captures may read it blank or half painted; a later tick reads it.
  CapturedScreen captureWithText(const std::string& word, bool retainImage = false) {
    CapturedScreen screen;
    for (int attempt = 0; attempt < 10 && screen.text.find(word) == std::string::npos; ++attempt) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      screen = capture.capture(retainImage, recognizer);
    }
    return screen;
  }

  Case failureOf() {
    try {
      capture.capture(false, recognizer);
    } catch (const CaptureFailure& failure) {
      return failure.failureCase();
    }
    ADD_FAILURE() << "the capture succeeded";
    return Case::permission;
  }
};

TEST_F(X11CaptureTest, CapturesTheFrontWindowsOwnPixelsUnderAnotherApplicationsWindow) {
  const auto pad = launch({"--title", "Quarterly notes password=hunter2", "--text",
                           "QUARTZ MERIDIAN HARBOR LANTERN\nORCHID VELVET COMPASS", "--place",
                           "40,40,700,500", "--small"});
  const auto cover = launch(
      {"--title", "Cover", "--text", "ZEPHYR WALRUS PLUMAGE", "--place", "100,70,520,300", "--on-top"});
  ASSERT_NE(pad->id, 0u);
  ASSERT_NE(cover->id, 0u);
  nameApplication(*pad, "_GTK_APPLICATION_ID", "org.example.TallyvanePad");
  // Placed by hand so the cover surely lies over the pad's text.
  runTool({"windowmove", "--sync", QString::number(pad->id), "40", "40"});
  runTool({"windowmove", "--sync", QString::number(cover->id), "100", "70"});
  activate(*pad);

  ASSERT_TRUE(capture.sessionIsAvailable());
  const CapturedScreen screen = captureWithText("COMPASS", true);
  EXPECT_EQ(screen.application, "Tallyvane Test Pad");
  EXPECT_EQ(screen.bundleIdentifier, "org.example.TallyvanePad");
  EXPECT_EQ(screen.title, "Quarterly notes [redacted credential]");
  for (const char* word : {"QUARTZ", "MERIDIAN", "HARBOR", "LANTERN", "ORCHID", "VELVET", "COMPASS"}) {
    EXPECT_NE(screen.text.find(word), std::string::npos) << word << " missing from: " << screen.text;
  }
  for (const char* word : {"ZEPHYR", "WALRUS", "PLUMAGE"}) {
    EXPECT_EQ(screen.text.find(word), std::string::npos) << word << " leaked into: " << screen.text;
  }
  ASSERT_TRUE(screen.jpeg);
  EXPECT_EQ(screen.jpeg->substr(0, 2), "\xFF\xD8");

  // The same window again: same pixels, same text.
  EXPECT_EQ(capture.capture(false, recognizer).text, screen.text);

  // An unchanged window hands back its last screenshot without copying its pixels.
  const ScreenImage first = platform.screenshot(pad->id, 320, 200);
  const ScreenImage again = platform.screenshot(pad->id, 320, 200);
  EXPECT_EQ(again.pixels.data(), first.pixels.data());
}

// Any client can write a window's _NET_WM_PID, and sandboxed applications report pids of their own
// sandboxes there: a password manager's window held above an editor, claiming the editor's process,
// is still the password manager's window and never the editor's evidence.
TEST_F(X11CaptureTest, AWindowBelongsToTheProcessTheServerNamesNotTheOneItClaims) {
  const auto editor =
      launch({"--title", "Draft", "--text", "QUARTZ MERIDIAN HARBOR", "--place", "40,40,700,500"});
  const auto vault = launch({"-name", "keepassxc", "--title", "Passwords.kdbx", "--text",
                             "ZEPHYR WALRUS PLUMAGE", "--place", "60,60,700,500", "--on-top"});
  ASSERT_NE(editor->id, 0u);
  ASSERT_NE(vault->id, 0u);
  runTool({"-id", QString::number(vault->id), "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID",
           QString::number(editor->pid)},
          "xprop");
  activate(*editor);

  const auto windows = platform.windowsOf(editor->pid);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows.front().identifier, editor->id);
  const CapturedScreen screen = captureWithText("MERIDIAN");
  EXPECT_EQ(screen.title, "Draft");
  EXPECT_NE(screen.text.find("MERIDIAN"), std::string::npos) << screen.text;
  for (const char* word : {"ZEPHYR", "WALRUS", "PLUMAGE"}) {
    EXPECT_EQ(screen.text.find(word), std::string::npos) << word << " leaked into: " << screen.text;
  }

  // In front, the password manager is known as itself, whatever pid it claims.
  activate(*vault);
  EXPECT_EQ(failureOf(), Case::sensitive);
}

// The application's own windows (onboarding, "Start Timer" with a description being typed) carry
// its desktop-file name, so they are known by its own identifier, which the private rule keeps out
// of the evidence, and not by their WM_CLASS.
TEST_F(X11CaptureTest, TheApplicationsOwnWindowsAreKnownByItsOwnIdentifier) {
  QProcess application;
  application.setProcessChannelMode(QProcess::ForwardedChannels);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "xcb");
  application.setProcessEnvironment(environment);
  application.start(TALLYVANE_ACTIVITY_PROGRAM, {"--server", "http://127.0.0.1:9"});
  ASSERT_TRUE(application.waitForStarted(10000));
  QString window;
  ASSERT_TRUE(eventuallyHolds([&] {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(application.processId())});
    search.waitForFinished(10000);
    window = QString::fromLatin1(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0);
    return !window.isEmpty();
  })) << "the application showed no window";
  runTool({"windowactivate", window});
  std::optional<FrontApplication> front;
  EXPECT_TRUE(eventuallyHolds([&] {
    front = platform.frontmostApplication();
    return front && front->processIdentifier == application.processId();
  }));
  ASSERT_TRUE(front);
  EXPECT_EQ(front->bundleIdentifier, BuildConfiguration::bundleIdentifier);
  application.terminate();
  if (!application.waitForFinished(20000)) {
    application.kill();
    application.waitForFinished(5000);
  }
}

TEST_F(X11CaptureTest, SkipsTheTinyFrontWindowAndReadsAWindowWithAlpha) {
  const auto pad = launch({"--title", "Glass", "--text", "TRANSLUCENT GRANITE", "--place", "60,60,600,300",
                           "--small", "--translucent"});
  ASSERT_NE(pad->id, 0u);
  activate(*pad);
  // The tiny window of the same application comes to the very front.
  runTool({"windowactivate", QString::number(pad->tinyId)});
  ASSERT_TRUE(eventuallyHolds([&] {
    const auto listed = platform.windowsOf(pad->pid);
    return !listed.empty() && listed.front().identifier == pad->tinyId;
  }));
  const auto windows = platform.windowsOf(pad->pid);
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_LE(windows.front().width, 80);
  EXPECT_EQ(windows.back().identifier, pad->id);
  EXPECT_EQ(windows.back().width, 600);

  const CapturedScreen screen = capture.capture(false, recognizer);
  EXPECT_EQ(screen.title, "Glass");
  EXPECT_NE(screen.text.find("TRANSLUCENT"), std::string::npos) << screen.text;
  EXPECT_NE(screen.text.find("GRANITE"), std::string::npos) << screen.text;
}

// Qt lists a frameless window's type as KDE's override first and normal after it, for window
// managers that do not know the override: such a window is an ordinary one, and it is read.
TEST_F(X11CaptureTest, AFramelessWindowIsReadByItsStandardType) {
  const auto pad = launch(
      {"--title", "Frameless", "--text", "BORDERLESS CANYON", "--place", "60,60,600,300", "--frameless"});
  ASSERT_NE(pad->id, 0u);
  activate(*pad);
  const auto windows = platform.windowsOf(pad->pid);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows.front().identifier, pad->id);
  const CapturedScreen screen = captureWithText("CANYON");
  EXPECT_EQ(screen.title, "Frameless");
  EXPECT_NE(screen.text.find("CANYON"), std::string::npos) << screen.text;
}

TEST_F(X11CaptureTest, PrivateEvidenceIsRefused) {
  struct Row {
    QStringList arguments;
    QString property;
    QString id;
    Case expected;
  };
  const Row rows[] = {
      // An excluded application, known by its WM_CLASS, whatever its window shows.
      {{"-name", "keepassxc", "--title", "Passwords.kdbx", "--text", "SECRET"}, {}, {}, Case::sensitive},
      // A browser's private window, the browser known by its desktop entry.
      {{"--title", "Start page - Private Browsing", "--text", "PRIVATE"},
       "_KDE_NET_WM_DESKTOP_FILE",
       "firefox",
       Case::sensitive},
      // An application whose only window is too small.
      {{"--title", "Small", "--text", "x", "--place", "50,50,80,80"}, {}, {}, Case::noWindow},
  };
  for (const Row& row : rows) {
    const auto window = launch(row.arguments);
    ASSERT_NE(window->id, 0u);
    if (!row.property.isEmpty()) {
      nameApplication(*window, row.property, row.id);
    }
    activate(*window);
    EXPECT_EQ(failureOf(), row.expected) << row.arguments.join(' ').toStdString();
  }
}

// Window sizes count in logical pixels: on a desktop at scale 2 (Xft.dpi 192) a window needs more
// than 160 device pixels a side to be captured.
TEST_F(X11CaptureTest, TheSmallestWindowIsMeasuredInLogicalPixelsAtScaleTwo) {
  runTool({"-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", "Xft.dpi: 192"}, "xprop");
  struct Restore {
    ~Restore() { QProcess::execute("xprop", {"-root", "-remove", "RESOURCE_MANAGER"}); }
  } restore;
  EXPECT_EQ(platform.screenScale(), 2);
  // The test window itself stays at the device size it is given.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_ENABLE_HIGHDPI_SCALING", "0");
  struct Row {
    QString place;
    double logicalSide;
    bool captured;
  };
  const Row rows[] = {{"50,50,160,160", 80, false}, {"300,50,170,170", 85, true}};
  // Both run at once, so that neither window can be given the other's id.
  std::vector<std::unique_ptr<Window>> windows;
  for (const Row& row : rows) {
    windows.push_back(launch({"--title", "Scaled", "--text", "x", "--place", row.place}, environment));
    ASSERT_NE(windows.back()->id, 0u);
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const Row& row = rows[i];
    activate(*windows[i]);
    const auto listed = platform.windowsOf(windows[i]->pid);
    ASSERT_EQ(listed.size(), 1u) << row.place.toStdString();
    EXPECT_EQ(listed.front().width, row.logicalSide);
    EXPECT_EQ(listed.front().height, row.logicalSide);
    if (row.captured) {
      EXPECT_EQ(capture.capture(false, recognizer).title, "Scaled");
    } else {
      EXPECT_EQ(failureOf(), Case::noWindow) << row.place.toStdString();
    }
  }
}

TEST_F(X11CaptureTest, UnmappedWindowIsNoWindow) {
  const auto pad = launch({"--title", "Going away", "--text", "GONE"});
  ASSERT_NE(pad->id, 0u);
  activate(*pad);
  const ScreenCapture::Plan plan = capture.prepare();
  runTool({"windowunmap", "--sync", QString::number(pad->id)});
  try {
    capture.takeScreenshot(plan);
    ADD_FAILURE() << "an unmapped window was captured";
  } catch (const CaptureFailure& failure) {
    EXPECT_EQ(failure.failureCase(), Case::noWindow);
  }
}

TEST_F(X11CaptureTest, SwitchingApplicationsBetweenTheChecksIsChangedApplication) {
  const auto first = launch({"--title", "First", "--text", "FIRST"});
  const auto second = launch({"--title", "Second", "--text", "SECOND", "--place", "300,300,400,300"});
  ASSERT_NE(first->id, 0u);
  ASSERT_NE(second->id, 0u);
  activate(*first);
  const ScreenCapture::Plan plan = capture.prepare();
  const ScreenImage image = capture.takeScreenshot(plan);
  EXPECT_EQ(image.width, 1400);
  EXPECT_EQ(image.height, 1000);
  activate(*second);
  try {
    capture.confirmAfterScreenshot(plan);
    ADD_FAILURE() << "the switch went unnoticed";
  } catch (const CaptureFailure& failure) {
    EXPECT_EQ(failure.failureCase(), Case::changedApplication);
  }
}

// Without a compositor, an application started again can get the window id of its ended window.
TEST_F(X11CaptureTest, AWindowWithTheIdOfAnEndedOneIsCapturedAgain) {
  xcb_window_t reused = XCB_WINDOW_NONE;
  {
    PlainWindow first;
    reused = first.nextId();
    ASSERT_TRUE(first.show(0xFFFFFF));
    EXPECT_EQ(platform.screenshot(reused, 320, 200).pixels.at(0), 0xFF);
  }
  // The server hands a new client the slot (and so the ids) of the one that left, once it has
  // noticed the departure.
  std::unique_ptr<PlainWindow> second;
  for (int attempt = 0; attempt < 100 && (!second || second->id != reused); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    second = std::make_unique<PlainWindow>();
    second->nextId();
  }
  ASSERT_EQ(second->id, reused) << "the X server never gave the window id out again";
  ASSERT_TRUE(second->show(0x204080));
  const ScreenImage image = platform.screenshot(reused, 320, 200);
  ASSERT_EQ(image.pixels.size(), 320u * 200u * 4u);
  // B, G, R of the new window's colour.
  EXPECT_EQ(image.pixels[0], 0x80);
  EXPECT_EQ(image.pixels[1], 0x40);
  EXPECT_EQ(image.pixels[2], 0x20);
}

// The front application's names are read from disk once for its window and reused while nothing
// about that window changed: a new process behind the id of an ended window, and a window that
// names its application anew, are each known as they are now.
TEST_F(X11CaptureTest, TheFrontApplicationIsKnownAfreshForANewProcessOrNewNamesBehindItsWindow) {
  // "instance\0class\0", as the stand-in application names its windows.
  const std::string standInClass("tallyvane-test\0Stand-in\0", 24);
  xcb_window_t reused = XCB_WINDOW_NONE;
  {
    // A window of this very process, named like the stand-in's: this application's own.
    PlainWindow own;
    reused = own.nextId();
    ASSERT_TRUE(own.show(0xFFFFFF));
    xcb_change_property(own.connection, XCB_PROP_MODE_REPLACE, reused, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(standInClass.size()), standInClass.data());
    std::free(xcb_get_input_focus_reply(own.connection, xcb_get_input_focus(own.connection), nullptr));
    runTool({"windowactivate", QString::number(reused)});
    std::optional<FrontApplication> front;
    ASSERT_TRUE(eventuallyHolds([&] {
      front = platform.frontmostApplication();
      return front && front->processIdentifier == QCoreApplication::applicationPid();
    }));
    EXPECT_EQ(front->bundleIdentifier, BuildConfiguration::bundleIdentifier);
  }

  // The stand-in application gets the slot, and so the window id, this connection left. Misses
  // stay running until the end, so the next try is not handed the slot a miss left.
  std::vector<std::unique_ptr<QProcess>> standIns;
  xcb_window_t standInWindow = XCB_WINDOW_NONE;
  for (int attempt = 0; attempt < 50 && standInWindow != reused; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto standIn = std::make_unique<QProcess>();
    standIn->start(TALLYVANE_TEST_WINDOW, {"Stand-in", "1"});
    QByteArray output;
    while (!output.contains('\n') && standIn->waitForReadyRead(10000)) {
      output += standIn->readAllStandardOutput();
    }
    standInWindow = output.trimmed().toUInt(nullptr, 16);
    standIns.push_back(std::move(standIn));
  }
  struct EndStandIns {
    std::vector<std::unique_ptr<QProcess>>& processes;
    ~EndStandIns() {
      for (const auto& process : processes) {
        process->closeWriteChannel();
        if (!process->waitForFinished(5000)) {
          process->kill();
          process->waitForFinished(5000);
        }
      }
    }
  } endStandIns{standIns};
  ASSERT_EQ(standInWindow, reused) << "the X server never gave the window id out again";
  const std::int64_t standInPid = standIns.back()->processId();
  runTool({"windowactivate", QString::number(reused)});
  std::optional<FrontApplication> front;
  ASSERT_TRUE(eventuallyHolds([&] {
    front = platform.frontmostApplication();
    return front && front->processIdentifier == standInPid;
  }));
  EXPECT_EQ(platform.frontmostProcess(), standInPid);
  ApplicationNames::WindowNames names;
  names.wmClassInstance = "tallyvane-test";
  names.wmClassClass = "Stand-in";
  EXPECT_EQ(front->bundleIdentifier, ApplicationNames::applicationIdentity(names, standInPid));
  EXPECT_NE(front->bundleIdentifier, BuildConfiguration::bundleIdentifier);
  EXPECT_EQ(front->localizedName, "Stand-in");

  // The same window of the same process names its application by a desktop entry now.
  runTool({"-id", QString::number(reused), "-f", "_KDE_NET_WM_DESKTOP_FILE", "8u", "-set",
           "_KDE_NET_WM_DESKTOP_FILE", "org.example.TallyvanePad.desktop"},
          "xprop");
  front = platform.frontmostApplication();
  ASSERT_TRUE(front);
  names.kdeDesktopFile = "org.example.TallyvanePad.desktop";
  EXPECT_EQ(front->bundleIdentifier, ApplicationNames::applicationIdentity(names, standInPid));
  EXPECT_EQ(front->localizedName, "Tallyvane Test Pad");
}

// The platform learns of the screen saver from its notifications, so its start and its end must
// both reach the answer.
TEST_F(X11CaptureTest, TheSessionIsUnavailableWhileTheScreenSaverRuns) {
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(other), 0);
  const auto force = [other](std::uint8_t mode) {
    xcb_force_screen_saver(other, mode);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
  };
  // The notification reaches the platform's own connection a moment after the server acted.
  const auto becomes = [this](bool available) {
    for (int attempt = 0; attempt < 400 && capture.sessionIsAvailable() != available; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return capture.sessionIsAvailable() == available;
  };
  ASSERT_TRUE(capture.sessionIsAvailable());
  force(XCB_SCREEN_SAVER_ACTIVE);
  EXPECT_TRUE(becomes(false));
  force(XCB_SCREEN_SAVER_RESET);
  EXPECT_TRUE(becomes(true));
  xcb_disconnect(other);
}

TEST_F(X11CaptureTest, ScreenAccessAndIdleTime) {
  EXPECT_TRUE(platform.screenAccessPreflight());
  EXPECT_NO_THROW(capture.probeScreenAccess());
  EXPECT_EQ(platform.screenScale(), 1);

  const auto idle = InputActivity::secondsSinceLastInput(
      [this](std::int32_t, std::uint32_t) { return platform.secondsSinceLastInput(); });
  ASSERT_TRUE(idle);
  EXPECT_GE(*idle, 0);

  // A Wayland session never allows capture through X, even with a display that answers.
  ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  EXPECT_FALSE(platform.screenAccessPreflight());
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("XDG_SESSION_TYPE", "wayland", 1);
  try {
    capture.requireScreenAccess();
    ADD_FAILURE() << "access granted in a Wayland session";
  } catch (const CaptureFailure& failure) {
    EXPECT_EQ(failure.failureCase(), Case::permission);
  }
  ::setenv("XDG_SESSION_TYPE", "x11", 1);
}

TEST_F(X11CaptureTest, FocusedPasswordFieldIsSecureInputUntilFocusMovesOn) {
  AtSpiSecureInputProbe probe;
  ASSERT_TRUE(eventuallyHolds([&] { return probe.isListening(); })) << "no accessibility bus";
  EXPECT_FALSE(probe.secureInputIsOn());

  // The test windows expose themselves to accessibility; the desktop's setting stays untouched.
  QProcessEnvironment accessible = QProcessEnvironment::systemEnvironment();
  accessible.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  const auto login = launch({"--title", "Sign in", "--text", "LOGIN", "--password"}, accessible);
  ASSERT_NE(login->id, 0u);
  activate(*login);
  ASSERT_TRUE(eventuallyHolds([&] { return probe.secureInputIsOn(); }));
  const ScreenCapture guarded(platform, probe, [] { return true; });
  try {
    guarded.capture(false, recognizer);
    ADD_FAILURE() << "captured while a password field had focus";
  } catch (const CaptureFailure& failure) {
    EXPECT_EQ(failure.failureCase(), Case::sensitive);
  }

  const auto search =
      launch({"--title", "Search", "--text", "FIND", "--field", "--place", "300,300,500,300"}, accessible);
  ASSERT_NE(search->id, 0u);
  activate(*search);
  EXPECT_TRUE(eventuallyHolds([&] { return !probe.secureInputIsOn(); }));
}

}  // namespace
}  // namespace tallyvane
