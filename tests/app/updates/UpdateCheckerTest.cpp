#include "app/updates/UpdateChecker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BuildConfiguration.h"
#include "app/runtime/BlockingPool.h"
#include "app/runtime/ManualExecutor.h"
#include "app/style/AppearancePreference.h"
#include "app/style/ApplicationPalette.h"
#include "app/updates/AppcastReader.h"
#include "app/updates/UpdateWindow.h"
#include "fakeservice/UpdateFeed.h"
#include "fakeservice/UpdateSigner.h"
#include "net/LiveQelTransport.h"
#include "support/DebianPackage.h"
#include "support/LoopbackServer.h"
#include "support/TemporaryFolder.h"
#include "support/app/TextContrast.h"
#include "updates/UpdateError.h"

namespace tallyvane {
namespace {

namespace fs = std::filesystem;
const std::string arch(BuildConfiguration::packageArchitecture);

struct FeedItem {
  std::string build;
  std::string version;
  std::string system = "linux";
  std::string architecture = arch;
  std::string url;
  std::size_t length = 0;
  std::string signature;
  std::string notes = "Fixes & improvements:\n<b>not bold</b>";
};

std::string feedText(const std::vector<FeedItem>& items) {
  std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:update="https://tallyvane.app/xmlns/update/1"><channel><title>Tallyvane</title>)";
  for (const FeedItem& item : items) {
    xml += "<item><title>Tallyvane " + item.version + "</title><update:version>" + item.build +
           "</update:version><update:shortVersion>" + item.version + "</update:shortVersion><update:system>" +
           item.system + "</update:system><update:architecture>" + item.architecture +
           "</update:architecture><description><![CDATA[" + item.notes +
           "]]></description><enclosure url=\"" + item.url + "\" length=\"" + std::to_string(item.length) +
           "\" type=\"application/vnd.debian.binary-package\" update:signature=\"" + item.signature +
           "\"/></item>";
  }
  return xml + "</channel></rss>";
}

// Records what the checker asks and tells; the scheduled update is left to the application
// unless `showScheduled`.
struct RecordingDelegate final : UpdateDriverDelegate {
  bool supportsGentleScheduledUpdateReminders() const override { return true; }
  bool shouldShowScheduledUpdate(const UpdateItem&, bool immediateFocus) override {
    focusAsked.push_back(immediateFocus);
    return immediateFocus;
  }
  void willShowUpdate(const UpdateItem& item, bool checkerShowsIt) override {
    events.push_back((checkerShowsIt ? "shows " : "leaves ") + item.displayVersion());
  }
  void didReceiveUserAttention(const UpdateItem& item) override {
    events.push_back("attention " + item.displayVersion());
  }
  void willFinishUpdateSession() override { events.push_back("finish"); }
  std::vector<bool> focusAsked;
  std::vector<std::string> events;
};

// A real package of `version` for this architecture.
std::string packageOf(const std::string& version, const std::string& name = "tallyvane-activity") {
  testing::DebianPackage package;
  package.name = name;
  package.version = version;
  package.architecture = arch;
  package.payloadBytes = 40'000;
  return package.build();
}

// Puts a stand-in for the desktop's opener first on PATH while it lives: a script that records its
// arguments, one a line, and exits with `status` (an empty script text: no opener on PATH at all).
class StandInOpener {
 public:
  StandInOpener(const fs::path& folder, int status, const std::string& says = {})
      : folder_(folder), savedPath_(qgetenv("PATH")) {
    fs::create_directories(folder_);
    if (status >= 0) {
      std::ofstream script(folder_ / "xdg-open");
      script << "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '"
             << (folder_ / "arguments").string() << "'\n";
      if (!says.empty())
        script << "echo '" << says << "' >&2\n";
      script << "exit " << status << "\n";
      script.close();
      fs::permissions(folder_ / "xdg-open", fs::perms::owner_all);
    }
    qputenv("PATH", QByteArray::fromStdString(folder_.string()) + (status >= 0 ? ":" + savedPath_ : ""));
  }
  ~StandInOpener() { qputenv("PATH", savedPath_); }
  StandInOpener(const StandInOpener&) = delete;
  StandInOpener& operator=(const StandInOpener&) = delete;

  // The arguments it was started with, one a line.
  std::string arguments() const {
    std::ifstream in(folder_ / "arguments");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  fs::path folder_;
  QByteArray savedPath_;
};

class UpdateCheckerTest : public ::testing::Test {
 protected:
  // An item whose package, a real one of `version`, the server has at its own address.
  FeedItem good(std::string build, std::string version) {
    auto found = packages.find(version);
    if (found == packages.end())
      found = packages.emplace(version, packageOf(version)).first;
    const std::string& package = found->second;
    server.on("GET", "/tallyvane-" + version + ".deb", LoopbackReply::text(200, package));
    FeedItem item;
    item.build = std::move(build);
    item.version = std::move(version);
    item.url = server.url("/tallyvane-" + item.version + ".deb");
    item.length = package.size();
    item.signature = signer.signBase64(package);
    return item;
  }

  std::unique_ptr<UpdateChecker> makeChecker(bool active = false) {
    UpdateChecker::Settings settings;
    settings.feed = server.url("/download/mac/appcast.xml");
    settings.publicKey = signer.publicKey();
    settings.currentBuild = "5";
    settings.currentVersion = "0.5.0";
    settings.system = "linux";
    settings.architecture = arch;
    settings.downloadFolder = folder / "cache" / "updates";
    UpdateChecker::Services services;
    services.executor = &executor;
    services.network = &pool;
    services.transport = std::make_shared<LiveQelTransport>();
    services.applicationIsActive = [active] { return active; };
    auto checker = std::make_unique<UpdateChecker>(settings, services, delegate);
    QObject::connect(checker.get(), &UpdateChecker::windowRequested, [this] { ++windowRequests; });
    return checker;
  }

  bool settle(UpdateChecker& checker, UpdateSession::Phase phase) {
    return executor.runUntil([&] { return checker.session().phase == phase; });
  }

  std::vector<std::string> cacheFiles() const {
    std::vector<std::string> names;
    if (fs::exists(folder / "cache" / "updates"))
      for (const auto& entry : fs::directory_iterator(folder / "cache" / "updates"))
        names.push_back(entry.path().filename().string());
    return names;
  }

  // Runs work and the Qt events a child process's end arrives by, until `done`.
  bool settleWithEvents(const std::function<bool()>& done) {
    return executor.runUntil([&] {
      QCoreApplication::processEvents();
      return done();
    });
  }

  LoopbackServer server;
  UpdateSigner signer = UpdateSigner::generate();
  std::map<std::string, std::string> packages;
  rt::ManualExecutor executor;
  rt::ThreadPool pool{"updates-test", 2};
  RecordingDelegate delegate;
  testing::TemporaryFolder folder;
  int windowRequests = 0;
};

TEST_F(UpdateCheckerTest, TheUsersCheckOffersTheNewestItemForThisSystemAndInstallsOnlyAVerifiedPackage) {
  // The other-system items are newer but never offered.
  FeedItem windows = good("12", "1.2.0");
  windows.system = "windows";
  FeedItem otherArch = good("11", "1.1.0");
  otherArch.architecture = arch == "arm64" ? "amd64" : "arm64";
  FeedItem old = good("4", "0.4.0");
  server.on(
      "GET", "/download/mac/appcast.xml",
      LoopbackReply::text(200, feedText({good("6", "0.6.0"), windows, good("8", "0.8.0"), otherArch, old})));

  auto checker = makeChecker();
  EXPECT_FALSE(checker->canCheckForUpdates());
  checker->start();
  EXPECT_TRUE(checker->canCheckForUpdates());

  checker->checkForUpdates();
  EXPECT_EQ(windowRequests, 1);
  EXPECT_EQ(checker->session().phase, UpdateSession::Phase::checking);
  EXPECT_FALSE(checker->canCheckForUpdates());
  UpdateWindow window(*checker);
  window.show();
  // Each step in both schemes the desktop may wish: every text readable, a screenshot of each.
  FixedAppearancePreference preference;
  const ApplicationPalette palette(preference);
  const QString folderName = qEnvironmentVariable("TALLYVANE_SCREENSHOTS");
  const auto look = [&](const QString& name) {
    for (const auto scheme :
         {ActivityAppearance::ColorScheme::dark, ActivityAppearance::ColorScheme::light}) {
      preference.setColorScheme(scheme);
      const QString file =
          name + (scheme == ActivityAppearance::ColorScheme::dark ? QStringLiteral("-dark") : QString());
      testing::expectReadable(window, file);
      if (!folderName.isEmpty())
        window.grab().save(folderName + "/" + file + ".png");
    }
  };
  ASSERT_TRUE(settle(*checker, UpdateSession::Phase::available));
  EXPECT_EQ(checker->session().item->displayVersion(), "0.8.0");
  EXPECT_EQ(window.content().title, "A new version of Tallyvane is available!");
  EXPECT_EQ(window.content().notes, "Fixes & improvements:\n<b>not bold</b>");
  look(QStringLiteral("updates-available"));

  QApplication::processEvents();
  const int withNotes = window.height();
  window.findChild<QPushButton*>("Download Update")->click();
  ASSERT_TRUE(settle(*checker, UpdateSession::Phase::ready)) << checker->session().error;
  // The release notes' room goes with them, and every text of the new step shows whole.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.height() <= withNotes - 100; }))
      << window.height() << " of " << withNotes;
  QApplication::processEvents();
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->isVisible() && label->wordWrap()) {
      EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    }
  }
  const fs::path kept = checker->session().package;
  EXPECT_EQ(kept.parent_path(), folder / "cache" / "updates");
  EXPECT_EQ(window.content().location, kept.string());
  look(QStringLiteral("updates-ready"));

  {
    const StandInOpener installer(folder / "opener", 0);
    window.findChild<QPushButton*>("Install\u2026")->click();
    EXPECT_EQ(window.content().message, "Opening the package in your software installer\u2026");
    ASSERT_TRUE(
        settleWithEvents([&] { return checker->session().installer != UpdateSession::Installer::opening; }));
    EXPECT_EQ(installer.arguments(), kept.string() + "\n") << "the package's path, one argument";
  }
  EXPECT_EQ(
      window.content().message,
      "The package is open in your software installer. Install it there, then quit and reopen Tallyvane.");
  {
    const StandInOpener fileManager(folder / "file-manager", 0);
    window.findChild<QPushButton*>("Show in Folder")->click();
    ASSERT_TRUE(
        settleWithEvents([&] { return checker->session().folder != UpdateSession::Installer::opening; }));
    EXPECT_EQ(fileManager.arguments(), kept.parent_path().string() + "\n")
        << "the folder's path, one argument";
  }
  EXPECT_EQ(checker->session().folder, UpdateSession::Installer::opened);
  EXPECT_TRUE(fs::exists(kept)) << "nothing replaces the program: the package stays for the installer";

  window.close();
  EXPECT_EQ(checker->session().phase, UpdateSession::Phase::idle);
  EXPECT_EQ(delegate.events.back(), "finish");
}

TEST_F(UpdateCheckerTest, AScheduledUpdateIsLeftToTheApplicationUntilTheUserAsks) {
  server.on("GET", "/download/mac/appcast.xml", LoopbackReply::text(200, feedText({good("6", "0.6.0")})));
  auto checker = makeChecker(/*active=*/false);
  checker->start();
  ASSERT_TRUE(settle(*checker, UpdateSession::Phase::available));
  EXPECT_EQ(delegate.focusAsked, std::vector<bool>{false});
  EXPECT_EQ(delegate.events, std::vector<std::string>{"leaves 0.6.0"});
  EXPECT_EQ(windowRequests, 0);

  checker->checkForUpdates();
  EXPECT_EQ(windowRequests, 1);
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"leaves 0.6.0", "attention 0.6.0"}));
  EXPECT_EQ(server.requests("/download/mac/appcast.xml").size(), 1u)
      << "the pending update is shown as it is";

  // Active when found: the checker shows it at once.
  delegate.events.clear();
  auto active = makeChecker(/*active=*/true);
  active->start();
  ASSERT_TRUE(settle(*active, UpdateSession::Phase::available));
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"shows 0.6.0", "attention 0.6.0"}));
  EXPECT_EQ(windowRequests, 2);
}

TEST_F(UpdateCheckerTest, AFeedOrPackageThatFailsSaysItsSentenceAndLeavesNothing) {
  const FeedItem tampered = [&] {
    FeedItem item = good("6", "0.6.0");
    item.signature = signer.signBase64(packages.at("0.6.0") + "x");
    return item;
  }();
  // A genuinely signed package of another release, announced as 0.7.0.
  const FeedItem replayed = [&] {
    FeedItem item = good("6", "0.6.0");
    item.build = "7";
    item.version = "0.7.0";
    return item;
  }();
  // The feed's own address answers with another address: it is not followed.
  server.on("GET", "/elsewhere/appcast.xml", LoopbackReply::text(200, feedText({good("6", "0.6.0")})));
  struct Case {
    std::string name;
    LoopbackReply feed;
    UpdateError::Kind kind;
  };
  const std::vector<Case> cases = {
      {"oversize feed",
       LoopbackReply::text(200, feedText({good("6", "0.6.0")}) + std::string(1024 * 1024, ' ')),
       UpdateError::Kind::feedInvalid},
      {"document type declaration",
       LoopbackReply::text(200,
                           "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                           "<rss><channel><item><title>&x;</title></item></channel></rss>"),
       UpdateError::Kind::feedInvalid},
      {"not XML", LoopbackReply::text(200, "{\"items\": []}"), UpdateError::Kind::feedInvalid},
      {"server error", LoopbackReply::text(500, "down"), UpdateError::Kind::feedUnavailable},
      {"redirect", LoopbackReply::redirect(302, server.url("/elsewhere/appcast.xml")),
       UpdateError::Kind::feedUnavailable},
      {"permanent redirect", LoopbackReply::redirect(308, server.url("/elsewhere/appcast.xml")),
       UpdateError::Kind::feedUnavailable},
      {"no content", LoopbackReply::text(204, ""), UpdateError::Kind::feedUnavailable},
      {"non-authoritative answer", LoopbackReply::text(203, feedText({good("6", "0.6.0")})),
       UpdateError::Kind::feedUnavailable},
      {"bad signature", LoopbackReply::text(200, feedText({tampered})), UpdateError::Kind::badSignature},
      {"another release's signed package", LoopbackReply::text(200, feedText({replayed})),
       UpdateError::Kind::wrongVersion},
  };
  for (const Case& c : cases) {
    server.on("GET", "/download/mac/appcast.xml", c.feed);
    auto checker = makeChecker();
    checker->start();
    checker->checkForUpdates();
    ASSERT_TRUE(executor.runUntil([&] {
      const auto phase = checker->session().phase;
      return phase == UpdateSession::Phase::failed || phase == UpdateSession::Phase::available;
    })) << c.name;
    if (checker->session().phase == UpdateSession::Phase::available) {
      checker->download();
      ASSERT_TRUE(settle(*checker, UpdateSession::Phase::failed)) << c.name;
    }
    EXPECT_EQ(checker->session().error, UpdateError::sentence(c.kind)) << c.name;
    EXPECT_TRUE(cacheFiles().empty()) << c.name;
  }
  EXPECT_TRUE(server.requests("/elsewhere/appcast.xml").empty()) << "a redirect was followed";
}

TEST_F(UpdateCheckerTest, InstallSaysSoWhenNothingOpenedThePackageAndHowToInstallItThen) {
  server.on("GET", "/download/mac/appcast.xml", LoopbackReply::text(200, feedText({good("6", "0.6.0")})));
  auto checker = makeChecker();
  checker->start();
  checker->checkForUpdates();
  UpdateWindow window(*checker);
  window.show();
  ASSERT_TRUE(settle(*checker, UpdateSession::Phase::available));
  checker->download();
  ASSERT_TRUE(settle(*checker, UpdateSession::Phase::ready)) << checker->session().error;
  const fs::path kept = checker->session().package;
  const std::string howTo =
      "No software installer could open the package. To install it, open a terminal in " +
      kept.parent_path().string() + " and run:\nsudo apt install ./" + kept.filename().string();

  struct Case {
    std::string name;
    int status;  // -1: no opener on PATH
    std::string says;
  };
  const std::vector<Case> cases = {
      {"no method available", 3, "xdg-open: no method available for opening '" + kept.string() + "'"},
      {"the opened program failed", 4, ""},
      {"no opener at all", -1, ""},
  };
  for (const Case& c : cases) {
    const StandInOpener installer(folder / ("opener-" + std::to_string(c.status)), c.status, c.says);
    window.findChild<QPushButton*>("Install\u2026")->click();
    ASSERT_TRUE(settleWithEvents([&] {
      return checker->session().installer != UpdateSession::Installer::opening;
    })) << c.name;
    EXPECT_EQ(checker->session().installer, UpdateSession::Installer::unavailable) << c.name;
    EXPECT_EQ(window.content().message, howTo) << c.name;
    EXPECT_EQ(window.content().location, kept.string()) << c.name;
  }
  const QString folderName = qEnvironmentVariable("TALLYVANE_SCREENSHOTS");
  if (!folderName.isEmpty()) {
    QApplication::processEvents();
    window.grab().save(folderName + "/updates-no-installer.png");
  }
  EXPECT_TRUE(fs::exists(kept)) << "the verified package stays for the user to install";
}

// Where no file manager opens the package's folder the window says so, the path staying shown; once
// one does, the sentence goes.
TEST_F(UpdateCheckerTest, ShowInFolderSaysSoWhenNothingOpenedTheFolder) {
  server.on("GET", "/download/mac/appcast.xml", LoopbackReply::text(200, feedText({good("6", "0.6.0")})));
  auto checker = makeChecker();
  checker->start();
  checker->checkForUpdates();
  UpdateWindow window(*checker);
  window.show();
  ASSERT_TRUE(settle(*checker, UpdateSession::Phase::available));
  checker->download();
  ASSERT_TRUE(settle(*checker, UpdateSession::Phase::ready)) << checker->session().error;
  const fs::path kept = checker->session().package;
  const std::string ready = window.content().message;
  const std::string unopened =
      ready + "\nNo file manager could open the folder; the package\u2019s path is shown below.";

  const struct {
    const char* name;
    int status;  // -1: no opener on PATH
    std::string message;
  } cases[] = {
      {"no method available", 3, unopened},
      {"no opener at all", -1, unopened},
      {"a file manager took it", 0, ready},
  };
  for (const auto& c : cases) {
    const StandInOpener fileManager(folder / ("opener-" + std::to_string(c.status)), c.status);
    window.findChild<QPushButton*>("Show in Folder")->click();
    ASSERT_TRUE(settleWithEvents([&] {
      return checker->session().folder != UpdateSession::Installer::opening;
    })) << c.name;
    EXPECT_EQ(window.content().message, c.message) << c.name;
    EXPECT_EQ(window.content().location, kept.string()) << c.name;
  }
}

TEST_F(UpdateCheckerTest, ClosingTheWindowDuringADownloadStopsTheTransferAndRemovesThePartialFile) {
  const FeedItem item = good("6", "0.6.0");
  const std::string& package = packages.at("0.6.0");
  auto rest = std::make_shared<LoopbackFeed>();
  LoopbackReply reply = LoopbackReply::chunked({package.substr(0, 10'000)});
  reply.feed = rest;
  server.on("GET", "/tallyvane-0.6.0.deb", reply);
  server.on("GET", "/download/mac/appcast.xml", LoopbackReply::text(200, feedText({item})));
  auto checker = makeChecker();
  checker->start();
  checker->checkForUpdates();
  UpdateWindow window(*checker);
  window.show();
  ASSERT_TRUE(settle(*checker, UpdateSession::Phase::available));

  window.findChild<QPushButton*>("Download Update")->click();
  ASSERT_TRUE(executor.runUntil([&] { return checker->session().received >= 10'000; }));
  ASSERT_EQ(cacheFiles().size(), 1u);
  EXPECT_TRUE(cacheFiles().front().starts_with(".download-")) << cacheFiles().front();

  window.close();
  EXPECT_EQ(checker->session().phase, UpdateSession::Phase::idle);
  EXPECT_TRUE(rest->waitUntilClientGone(std::chrono::minutes(2))) << "the transfer went on";
  EXPECT_TRUE(executor.runUntil([&] { return cacheFiles().empty(); })) << "the partial file stayed";
  rest->finish();
}

// The keys on the shown window: Return presses the default button the window draws ("Download
// Update"), Escape the one that leaves or closes ("Remind Me Later", "Close").
TEST_F(UpdateCheckerTest, ReturnPressesTheDefaultButtonAndEscapeClosesTheWindow) {
  server.on("GET", "/download/mac/appcast.xml", LoopbackReply::text(200, feedText({good("6", "0.6.0")})));
  auto checker = makeChecker();
  checker->start();
  const auto press = [](QWidget& window, Qt::Key key) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused && focused->window() == &window ? focused : &window, key);
  };

  checker->checkForUpdates();
  UpdateWindow window(*checker);
  window.show();
  ASSERT_TRUE(settle(*checker, UpdateSession::Phase::available));
  QApplication::processEvents();
  ASSERT_TRUE(window.findChild<QPushButton*>("Download Update")->isDefault());
  press(window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible()) << "Escape left the window open";
  EXPECT_EQ(checker->session().phase, UpdateSession::Phase::idle);

  checker->checkForUpdates();
  window.show();
  ASSERT_TRUE(settle(*checker, UpdateSession::Phase::available));
  QApplication::processEvents();
  press(window, Qt::Key_Return);
  EXPECT_NE(checker->session().phase, UpdateSession::Phase::available) << "Return downloaded nothing";
  ASSERT_TRUE(settle(*checker, UpdateSession::Phase::ready)) << checker->session().error;
  QApplication::processEvents();
  ASSERT_TRUE(window.findChild<QPushButton*>("Close"));
  press(window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible()) << "Escape left the window open";
  EXPECT_EQ(checker->session().phase, UpdateSession::Phase::idle);
}

// The development service's feed, as scripts/run serves it, read and verified by the checker. A
// genuine release older than this one (0.5.0, build 5), which it announces with a higher build, is
// not offered.
TEST_F(UpdateCheckerTest, TheDevelopmentServicesFeedOffersAPackageItsKeySignedButNoOlderRelease) {
  struct NoService final : ServiceHandler {
    ServiceReply handle(const HttpRequest&) override { return ServiceReply::error(404, "NOT_FOUND"); }
  };
  // Shared with the server, which may still answer a case's scheduled check after the case.
  const auto inner = std::make_shared<NoService>();
  signer.writePemFile((folder / "development-key.pem").string());
  const struct {
    const char* version;
    const char* build;
    bool offered;
  } cases[] = {{"0.5.1", "5.1", true}, {"0.4.9", "6", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // A package of a name of its own, as scripts/run makes it.
    std::ofstream(folder / "stand-in.deb", std::ios::binary)
        << packageOf(c.version, "tallyvane-activity-trial-update");
    UpdateFeed::Options options;
    options.packagePath = (folder / "stand-in.deb").string();
    options.keyPath = (folder / "development-key.pem").string();
    options.version = c.version;
    options.build = c.build;
    options.architecture = arch;
    const auto feed = std::make_shared<UpdateFeed>(*inner, options);
    feed->setOrigin(server.origin());
    const auto serve = [feed, inner](const LoopbackRequest& request) {
      return LoopbackReply::from(feed->handle(LoopbackServer::asHttpRequest(request)));
    };
    const std::string file = "tallyvane-activity_" + std::string(c.version) + "_" + arch + ".deb";
    server.on("GET", UpdateFeed::feedPath, serve);
    server.on("GET", "/download/linux/" + file, serve);

    auto checker = makeChecker();
    checker->start();
    checker->checkForUpdates();
    ASSERT_TRUE(
        executor.runUntil([&] { return checker->session().phase != UpdateSession::Phase::checking; }));
    if (!c.offered) {
      EXPECT_EQ(checker->session().phase, UpdateSession::Phase::upToDate) << checker->session().error;
      continue;
    }
    ASSERT_EQ(checker->session().phase, UpdateSession::Phase::available) << checker->session().error;
    EXPECT_EQ(checker->session().item->displayVersion(), c.version);
    checker->download();
    ASSERT_TRUE(settle(*checker, UpdateSession::Phase::ready)) << checker->session().error;
    EXPECT_EQ(checker->session().package.filename(), file);
  }
}

TEST(AppcastReaderTest, ReadsTheFeedsOwnElementsOnly) {
  const auto items = AppcastReader::read(R"(<rss version="2.0" xmlns:u="https://tallyvane.app/xmlns/update/1"
      xmlns:o="https://example.com/other"><channel><item><title>T</title><u:version>7</u:version>
      <o:version>99</o:version><u:shortVersion> 0.7 </u:shortVersion><u:system>linux</u:system>
      <u:architecture>amd64</u:architecture><enclosure url="https://x/p.deb" length="12" u:signature="c2ln"/>
      </item></channel></rss>)");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].buildVersion, "7");
  EXPECT_EQ(items[0].shortVersion, "0.7");
  EXPECT_EQ(items[0].packageURL, "https://x/p.deb");
  EXPECT_EQ(items[0].packageLength, 12u);
  EXPECT_EQ(items[0].signature, "c2ln");
}

}  // namespace
}  // namespace tallyvane
