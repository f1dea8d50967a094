// The collection loop end to end on a private X11 desktop: the real X11 capture and text
// recognition read a window of known text, the controller stores the observation in a real store
// folder, and the account comes from a browser sign-in against the loopback development service.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <chrono>
#include <memory>
#include <thread>

#include "app/autotrack/ActivityController.h"
#include "app/capture/ScreenCapture.h"
#include "app/capture/ScreenCaptureDesktop.h"
#include "app/runtime/BlockingPool.h"
#include "app/runtime/ManualExecutor.h"
#include "fakeservice/DevService.h"
#include "fakeservice/ServiceHost.h"
#include "foundation/Calendar.h"
#include "net/LiveQelTransport.h"
#include "platform/ocr/TesseractRecognizer.h"
#include "platform/x11/X11CapturePlatform.h"
#include "service/AppIdentity.h"
#include "service/MacSignInRequest.h"
#include "service/TallyvaneSignIn.h"
#include "support/InMemoryCredentialStore.h"
#include "support/TemporaryFolder.h"
#include "support/app/ActivityControllerAccess.h"
#include "support/app/FakeDesktop.h"
#include "support/app/FakeSystemEvents.h"
#include "support/app/InMemoryPreferences.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using namespace tallyvane::testing;

class NoSecureInput : public SecureInputProbe {
 public:
  bool secureInputIsOn() override { return false; }
};

class NoTimers final : public TimerControl {
 public:
  void setWorkspaces(const std::vector<TallyvaneWorkspaceChoice>&) override {}
  void connectSession(const TallyvaneSession&, const std::string&) override {}
  void disconnectSession() override {}
  std::optional<RunningTimer> timer() const override { return std::nullopt; }
  Date clock() const override { return Date::now(); }
  std::optional<Date> timerStart() const override { return std::nullopt; }
  rt::Task<> refresh(bool, bool) override { co_return; }
  void observe(std::function<void()>, std::function<void(bool)>) override {}
};

void runTool(const QStringList& arguments) {
  QProcess tool;
  tool.start("xdotool", arguments);
  ASSERT_TRUE(tool.waitForFinished(10000));
  EXPECT_EQ(tool.exitCode(), 0) << arguments.join(' ').toStdString();
}

TEST(CollectionEndToEndTest, AWindowOfKnownTextBecomesAStoredObservationAndAnEpisode) {
  // The service, and a session from its browser sign-in.
  DevService::Options serviceOptions;
  serviceOptions.approveAtOnce = true;
  DevService service(serviceOptions);
  ServiceHost host(service, {});
  host.start();
  const std::string origin = host.origin();
  auto transport = std::make_shared<const LiveQelTransport>();
  const MacSignInRequest attempt = MacSignInRequest::make(std::string(AppIdentity::releaseCallbackScheme));
  HttpRequest authorize;
  authorize.url = attempt.authorizeURL(origin);
  const HttpResponse redirect = transport->send(authorize);
  const MacSignIn signedIn =
      TallyvaneSignIn::redeemSignIn(TallyvaneClient(origin, transport),
                                    attempt.code(redirect.value("Location").value_or("")), attempt.verifier);

  // A window of known text in front.
  QProcess window;
  window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  window.start(TALLYVANE_CAPTURE_TEST_WINDOW,
               {"--title", "Field notes", "--text", "QUARTZ MERIDIAN HARBOR\nORCHID VELVET COMPASS",
                "--place", "40,40,700,500"});
  ASSERT_TRUE(window.waitForStarted(10000));
  QByteArray ready;
  while (!ready.contains('\n') && window.waitForReadyRead(20000))
    ready += window.readAllStandardOutput();
  const QList<QByteArray> words = ready.trimmed().split(' ');
  ASSERT_EQ(words.size(), 3) << ready.toStdString();
  runTool({"windowactivate", QString::fromUtf8(words[1])});

  X11CapturePlatform platform;
  NoSecureInput secureInput;
  TesseractRecognizer recognizer{TesseractRecognizer::Options{2, {}, "eng"}};
  FakeSystemEvents events;
  rt::ManualExecutor executor;
  rt::ThreadPool network("network", 2);
  rt::ThreadPool capturePool("capture", 1);
  ScreenCapture capture(platform, secureInput, recognizer, events, executor, capturePool,
                        [] { return true; });

  InMemoryPreferences preferences;
  InMemoryCredentialStore credentials;
  FakeLoginItem loginItem;
  FakeUrlOpener opener;
  FakeAnnouncer announcer;
  credentials.saveSession(signedIn.session, origin);
  preferences.setString("workspaceID." + origin, signedIn.workspaceID);
  // The user let Auto Track read the screen.
  preferences.setBool("screenAccessGranted", true);
  TemporaryFolder folder;

  ActivityControllerDependencies deps;
  deps.preferences = &preferences;
  deps.credentials = &credentials;
  deps.loginItem = &loginItem;
  deps.urlOpener = &opener;
  deps.announcer = &announcer;
  deps.systemEvents = &events;
  deps.executor = &executor;
  deps.pools.network = &network;
  deps.pools.lowPriority = &network;
  deps.pools.capture = &capturePool;
  deps.pools.makeSerial = [] { return std::make_shared<rt::SerialExecutor>("store"); };
  deps.dataRoot = folder.path() / "Tallyvane Activity";
  deps.arguments = {"--server", origin};
  deps.makeTransport = [transport] { return transport; };
  deps.timers = std::make_unique<NoTimers>();
  // Nobody types on the test desktop: the user counts as present.
  ScreenCaptureDesktop desktop(capture, platform, secureInput,
                               [](std::int32_t, std::uint32_t) { return 1.0; });
  deps.desktop = &desktop;
  deps.ownIdentity = "app.tallyvane.activity";

  ActivityController controller(std::move(deps));
  // The saved sign-in is read and its store opened off the main thread.
  ASSERT_TRUE(executor.runUntil([&] { return ActivityControllerAccess::restored(controller); }, 60s));
  ASSERT_TRUE(controller.connected());
  ActivityControllerAccess::makeReady(controller);
  controller.start();
  ASSERT_TRUE(controller.recording());

  // A window redirected a moment ago may show its pixels only after a repaint: tick until the text
  // is read (each tick closes the previous observation).
  const auto tickEnded = [&] {
    return executor.postedCount() == 0 && !ActivityControllerAccess::tickInFlight(controller);
  };
  std::optional<Observation> read;
  for (int round = 0; round < 10 && !read; ++round) {
    if (round > 0)
      executor.advance(ActivityController::tickInterval);
    ASSERT_TRUE(executor.runUntil(tickEnded, 60s));
    const auto& pending = ActivityControllerAccess::pendingObservation(controller);
    if (pending && pending->text.find("MERIDIAN") != std::string::npos)
      read = pending;
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(read) << controller.status() << " " << controller.error().value_or("");
  EXPECT_EQ(read->disposition, TrackingDisposition::review);
  EXPECT_EQ(read->windowTitle, "Field notes");
  EXPECT_EQ(controller.status(), "Collecting activity");

  // The next tick closes it with its 15 s and stores it.
  executor.advance(ActivityController::tickInterval);
  ASSERT_TRUE(executor.runUntil(tickEnded, 60s));
  std::shared_ptr<ActivityStore> store = controller.store();
  std::optional<Observation> stored;
  for (Observation& observation : store->withScreenText({read->id}))
    stored = std::move(observation);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->end, read->start + 15);
  for (const char* word : {"QUARTZ", "HARBOR", "ORCHID", "VELVET", "COMPASS"})
    EXPECT_NE(stored->text.find(word), std::string::npos) << word << " missing from: " << stored->text;

  // Folded into an episode, as the refresh after each save does.
  store->reconcileEpisodes(rt::wallDate(executor), true, Calendar::utc());
  bool inEpisode = false;
  for (const ActivityEpisode& episode : store->episodes()) {
    for (const Uuid& id : episode.observationIDs())
      inEpisode = inEpisode || id == read->id;
  }
  EXPECT_TRUE(inEpisode);

  bool ended = false;
  controller.tasks().spawn([&]() -> rt::Task<> {
    co_await controller.shutdown();
    ended = true;
  });
  EXPECT_TRUE(executor.runUntil([&] { return ended; }, 60s));
  window.kill();
  window.waitForFinished(5000);
}

}  // namespace
}  // namespace tallyvane

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
