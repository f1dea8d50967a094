#include <QUrlQuery>

#include <algorithm>

#include "CollectionFixture.h"
#include "WorkerLoopFixture.h"
#include "app/activity/ActivityNoticeBar.h"
#include "app/tray/CompanionMenu.h"

// The user's own screen access: the desktop lets any program read the screen, so Auto Track reads
// nothing until the user gives access, in the setup or the settings sheet, and stops at once when
// it is taken back.
namespace tallyvane::testing {
namespace {

using namespace std::chrono_literals;

const std::string signInCode(43, 'c');

// A new user on a desktop that lets the screen be read: nothing given yet, every capture counted.
class ScreenAccessTest : public WorkerLoopFixture {
 protected:
  ScreenAccessTest() {
    preferences.remove("screenAccessGranted");
    desktop.front = "org.gnome.texteditor";
    desktop.idleSeconds = 5;
    desktop.captureScreen = [this](bool) { return captured(); };
  }

  rt::Task<CapturedScreen> captured() {
    ++captures;
    co_return CapturedScreen{"Text Editor", "org.gnome.texteditor", "notes.txt", "hello world", std::nullopt};
  }

  // Through the browser: the page opened, its callback completed, the workspace connected.
  void signInWithBrowser() {
    routeService();
    transport->route(
        "POST", "/api/internal/mac/exchange",
        FakeTransport::response(
            200, Json{{"cookie", ada.cookie}, {"userId", ada.userID}, {"workspaceId", "ws-a"}}.dump()));
    controller->beginSignIn();
    const std::string state = QUrlQuery(opener.opened.back()).queryItemValue("state").toStdString();
    const std::string url =
        AppIdentity::callbackScheme() + "://auth/callback?code=" + signInCode + "&state=" + state;
    run([this, url] { return controller->completeSignIn(url); });
    settleTasks();
  }

  // Lets both loops pass `ticks` times, each pass run to its end.
  void passTicks(int ticks) {
    for (int each = 0; each < ticks; ++each) {
      executor.advance(ActivityController::tickInterval);
      settleTasks();
    }
  }

  std::size_t classifyRequests() const {
    const std::vector<HttpRequest> sent = transport->requests();
    return static_cast<std::size_t>(std::count_if(sent.begin(), sent.end(), [](const HttpRequest& request) {
      return request.url.find("/activity/classify") != std::string::npos;
    }));
  }

  void expectNothingRead(const char* when) {
    SCOPED_TRACE(when);
    EXPECT_FALSE(controller->screenPermission());
    EXPECT_FALSE(controller->recording());
    EXPECT_FALSE(controller->setupComplete());
    EXPECT_EQ(validations, 0) << "the access check takes a screenshot";
    EXPECT_EQ(captures, 0);
    EXPECT_EQ(classifyRequests(), 0U);
    EXPECT_EQ(preferences.boolValue("screenAccessGranted"), std::nullopt);
  }

  int captures = 0;
};

TEST_F(ScreenAccessTest, NothingIsReadAfterSignInNorAfterNotNow) {
  makeWorker();
  EXPECT_FALSE(controller->screenPermission());
  signInWithBrowser();
  ASSERT_TRUE(controller->connected());
  expectNothingRead("right after the sign-in");
  EXPECT_EQ(controller->status(), "Screen access needed");

  passTicks(2);
  expectNothingRead("two passes later");
  controller->postponeAutoTrack();
  passTicks(6);
  expectNothingRead("after Not Now and six passes");
  EXPECT_TRUE(controller->autoTrackPostponed());

  // The activity window's "Open Settings" asks again and opens the setup; it gives nothing.
  controller->requestScreenAccess();
  settleTasks();
  passTicks(2);
  expectNothingRead("after Open Settings");
}

TEST_F(ScreenAccessTest, AllowingInTheSetupStoresTheAccessAndStartsAutoTrack) {
  makeWorker();
  signInWithBrowser();
  ASSERT_EQ(validations, 0);
  EXPECT_TRUE(controller->screenReadable()) << "the setup offers to allow";
  controller->allowScreenAccess();
  EXPECT_EQ(preferences.boolValue("screenAccessGranted"), true) << "stored at once";
  settleTasks();
  EXPECT_TRUE(controller->permissionRequested());
  EXPECT_EQ(validations, 1);
  EXPECT_TRUE(controller->setupComplete());
  EXPECT_TRUE(controller->recording());
  EXPECT_EQ(captures, 1);

  // Given for this computer: another account signed in here later finds it given.
  routeAccount(bob, "Bob");
  run([this] { return controller->connectSession(bob, "ws-b", {}); });
  settleTasks();
  ASSERT_TRUE(controller->connected());
  EXPECT_TRUE(controller->screenPermission());
  EXPECT_TRUE(controller->recording());
}

struct EarlierSetup {
  const char* name;
  std::optional<bool> stored;  // the access as stored before the sign-in is restored
  bool setUp;                  // the account's setup was complete
  bool given;
};

// A setup completed before the user's access existed went through the screen step without it: the
// access counts as given for that user, and is stored, so that an update never silently turns off
// a working Auto Track. Anything stored is the user's answer and stays.
TEST_F(ScreenAccessTest, ASetupCompletedBeforeTheSwitchKeepsAutoTrackOn) {
  const std::vector<EarlierSetup> cases = {
      {"set up, nothing stored", std::nullopt, true, true},
      {"set up, turned off", false, true, false},
      {"not set up, nothing stored", std::nullopt, false, false},
  };
  for (const EarlierSetup& each : cases) {
    SCOPED_TRACE(each.name);
    restart();
    preferences.remove("screenAccessGranted");
    if (each.stored)
      preferences.setBool("screenAccessGranted", *each.stored);
    const std::string space = TallyvaneClient(origin, transport).accountNamespace(ada.userID, "ws-a");
    if (each.setUp)
      preferences.setBool("setupComplete." + space, true);
    routeService();
    credentials.saveSession(ada, origin);
    storeWorkspaceKey("ws-a");
    makeWorker();
    ASSERT_TRUE(controller->connected());
    settleTasks();
    EXPECT_EQ(controller->screenPermission(), each.given);
    EXPECT_EQ(controller->recording(), each.given);
    EXPECT_EQ(preferences.boolValue("screenAccessGranted"), each.given ? std::optional(true) : each.stored);
  }
}

// The settings sheet's switch taken back while Auto Track reads: the reading open then ends at that
// moment and is kept, nothing more is read, and the application shows what it shows without access.
TEST_F(CollectionTest, TakingScreenAccessBackEndsTheOpenReadingAndReadsNothingMore) {
  ActivityController& activity = makeCollecting();
  const Observation open = *ActivityControllerAccess::pendingObservation(activity);
  ASSERT_EQ(screen.captureTimes.size(), 1U);
  executor.advance(5s);
  const Date changedAt = rt::wallDate(executor);

  activity.settings().set(Settings::screenAccess, false);
  EXPECT_FALSE(activity.recording());
  EXPECT_FALSE(activity.screenPermission());
  EXPECT_FALSE(activity.captureAccessValidated());
  EXPECT_EQ(activity.status(), "Screen access needed");
  EXPECT_EQ(ActivityControllerAccess::pendingObservation(activity), std::nullopt);
  EXPECT_EQ(preferences.boolValue("screenAccessGranted"), false);
  settle([this] { return store->log().back() == "save Text Editor"; });
  EXPECT_EQ(store->record(open.id)->end, changedAt);

  executor.advance(90s);
  settleTasks();
  EXPECT_EQ(screen.captureTimes.size(), 1U);
  const std::vector<std::string> log = store->log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "insert Text Editor"), 1);
  // What was read stays, as when the desktop takes access away.
  ASSERT_TRUE(store->record(open.id));
  EXPECT_TRUE(std::any_of(activity.observations().begin(), activity.observations().end(),
                          [&open](const Observation& each) { return each.id == open.id; }));

  const std::optional<ActivityNoticeBar> notice =
      ActivityNoticeBar::choose(activity.isReady(), activity.screenPermission(), activity.error());
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->message, "Allow screen access to keep your activity up to date.");
  EXPECT_EQ(notice->action, ActivityNoticeBar::Action::openScreenSettings);
  ActivityMenuState tray;
  tray.connected = activity.connected();
  tray.recording = activity.recording();
  tray.setupComplete = activity.setupComplete();
  const MenuSpec menu = CompanionMenu::make(tray, {}, {}, {});
  EXPECT_TRUE(std::any_of(menu.rows.begin(), menu.rows.end(),
                          [](const MenuRow& row) { return row.text == "Auto Track: Needs Attention"; }));

  // Given again, Auto Track comes back through the access check.
  int checks = 0;
  desktop.accessCheck = [&checks]() -> rt::Task<> {
    ++checks;
    co_return;
  };
  activity.settings().set(Settings::screenAccess, true);
  settleTasks();
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(activity.recording());
  EXPECT_EQ(screen.captureTimes.size(), 2U);
}

}  // namespace
}  // namespace tallyvane::testing
