#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "activity/TallyvaneAPIError.h"
#include "app/autotrack/ActivityController.h"
#include "app/runtime/BlockingPool.h"
#include "app/runtime/ManualExecutor.h"
#include "foundation/StrictJson.h"
#include "service/AppIdentity.h"
#include "support/FakeTransport.h"
#include "support/InMemoryCredentialStore.h"
#include "support/TemporaryFolder.h"
#include "support/app/ActivityControllerAccess.h"
#include "support/app/FakeCaptureDesktop.h"
#include "support/app/FakeDesktop.h"
#include "support/app/InMemoryPreferences.h"

namespace tallyvane {

namespace testing {

// The timer controller as the Auto Track controller sees it.
class FakeTimers final : public TimerControl {
 public:
  std::vector<TallyvaneWorkspaceChoice> workspaces;
  std::optional<std::pair<TallyvaneSession, std::string>> connection;
  int disconnects = 0;
  std::optional<RunningTimer> running;
  Date now = Date(800'000'000);
  std::optional<Date> start;
  std::function<void()> timerChanged;
  std::function<void(bool)> availabilityChanged;
  // The (everything, afterChange) of each refresh asked for.
  std::vector<std::pair<bool, bool>> refreshes;

  void setWorkspaces(const std::vector<TallyvaneWorkspaceChoice>& list) override { workspaces = list; }
  void connectSession(const TallyvaneSession& session, const std::string& workspaceID) override {
    connection = std::pair(session, workspaceID);
  }
  void disconnectSession() override {
    ++disconnects;
    connection.reset();
  }
  std::optional<RunningTimer> timer() const override { return running; }
  Date clock() const override { return now; }
  std::optional<Date> timerStart() const override { return start; }
  rt::Task<> refresh(bool everything, bool afterChange) override {
    refreshes.emplace_back(everything, afterChange);
    co_return;
  }
  void observe(std::function<void()> timer, std::function<void(bool)> availability) override {
    timerChanged = std::move(timer);
    availabilityChanged = std::move(availability);
  }

  void publishTimer(std::optional<RunningTimer> timer) {
    running = std::move(timer);
    timerChanged();
  }
};

inline const std::string origin = "http://127.0.0.1:8123";
inline const TallyvaneSession ada{"tv_session=ada-cookie", "user-ada"};
inline const TallyvaneSession bob{"tv_session=bob-cookie", "user-bob"};

inline Json workspace(const std::string& id, const std::string& name, const std::string& role = "member") {
  return Json{{"id", id}, {"name", name}, {"role", role}};
}

// A controller built on fakes: virtual time on the main thread, real threads for the service
// calls (so a test can hold an answer), the store's calls on a serial thread, and a scratch data
// root.
class AutoTrackTest : public ::testing::Test {
 public:
  AutoTrackTest() {
    routeSignOut();
    // How long the user has been away is unknown unless a test says.
    desktop.idleSeconds.reset();
    // The user let Auto Track read the screen, unless a test takes that back.
    preferences.setBool("screenAccessGranted", true);
  }

  void TearDown() override {
    controller.reset();
    for (const FakeTransport::Pending& pending : transport->pending())
      transport->fail(pending.ticket, std::make_exception_ptr(std::runtime_error("test ended")));
  }

  ActivityControllerDependencies dependencies() {
    ActivityControllerDependencies deps;
    deps.preferences = &preferences;
    deps.credentials = &credentials;
    deps.loginItem = &loginItem;
    deps.urlOpener = &opener;
    deps.announcer = &announcer;
    deps.desktop = &desktop;
    deps.executor = &executor;
    deps.pools.network = &network;
    deps.pools.lowPriority = &network;
    deps.pools.makeSerial = [] { return std::make_shared<rt::SerialExecutor>("store"); };
    deps.dataRoot = folder.path() / "Tallyvane Activity";
    deps.arguments = arguments;
    deps.makeTransport = [this] { return transport; };
    auto made = std::make_unique<FakeTimers>();
    timers = made.get();
    deps.timers = std::move(made);
    return deps;
  }

  // Built, with the saved sign-in read (a stored workspace selected) as at the end of the start.
  ActivityController& make() {
    controller = std::make_unique<ActivityController>(dependencies());
    settleRestore();
    return *controller;
  }
  // Runs the main thread until the saved sign-in has been read and its store opened.
  void settleRestore() {
    settle([this] { return ActivityControllerAccess::restored(*controller); });
  }

  // Runs the main thread until `done` holds (service answers arrive from real threads).
  void settle(const std::function<bool()>& done) { ASSERT_TRUE(executor.runUntil(done)); }
  // Runs until the controller's own tasks have all ended, but for the loops (collection and
  // worker), which then sleep until their next pass.
  void settleTasks() {
    settle([this] {
      const std::size_t running = controller->tasks().size();
      const std::size_t loops = ActivityControllerAccess::loopsRunning(*controller);
      return running == 0 ||
             (running == loops && executor.postedCount() == 0 && executor.armedCount() >= loops);
    });
  }

  void run(std::function<rt::Task<>()> makeTask) {
    bool ended = false;
    controller->tasks().spawn([makeTask, &ended]() -> rt::Task<> {
      co_await makeTask();
      ended = true;
    });
    settle([&] { return ended; });
  }
  void connect(const TallyvaneSession& session, std::optional<std::string> id = std::nullopt,
               std::vector<std::optional<std::string>> preferring = {}) {
    run([this, session, id, preferring] { return controller->connectSession(session, id, preferring); });
  }

  void routeWorkspaces(const Json& list) {
    transport->route("GET", "/api/internal/workspaces",
                     FakeTransport::response(200, Json{{"workspaces", list}}.dump()));
  }
  static std::string contextPath(const std::string& id) {
    return "/api/internal/workspaces/" + id + "/activity/context";
  }
  void routeContext(const std::string& id, const std::string& name) {
    const Json projects =
        Json::array({Json{{"id", "p-" + id}, {"name", "Project " + name}, {"context", ""}}});
    transport->route(
        "GET", contextPath(id),
        FakeTransport::response(
            200, Json{{"workspace", {{"id", id}, {"name", name}}}, {"projects", projects}}.dump()));
  }
  void refuseContext(const std::string& id, int status, const std::string& code) {
    transport->route(
        "GET", contextPath(id),
        FakeTransport::response(status, Json{{"error", {{"code", code}, {"message", "no"}}}}.dump()));
  }
  void routeAccount(const TallyvaneSession& session, const std::string& name) {
    transport->route(
        "GET", "/api/internal/account",
        FakeTransport::response(
            200,
            Json{{"user", {{"id", session.userID}, {"name", name}, {"email", "a@example.com"}}}}.dump()));
  }
  void routeSignOut() { transport->route("POST", "/api/auth/sign-out", FakeTransport::response(200, "{}")); }
  // Two tracking workspaces, Beta and alpha, with their contexts and the account.
  void routeService(const TallyvaneSession& session = ada) {
    routeWorkspaces(Json::array({workspace("ws-b", "Beta"), workspace("ws-a", "alpha")}));
    routeContext("ws-a", "alpha");
    routeContext("ws-b", "Beta");
    routeAccount(session, "Ada");
  }

  std::vector<std::string> requestsTo(const std::string& method, const std::string& path) const {
    std::vector<std::string> cookies;
    for (const HttpRequest& request : transport->requests()) {
      if (request.method == method && request.url == origin + path) {
        std::string cookie;
        for (const auto& header : request.headers) {
          if (header.name == "Cookie")
            cookie = header.value;
        }
        cookies.push_back(cookie);
      }
    }
    return cookies;
  }
  std::vector<std::string> signOuts() const { return requestsTo("POST", "/api/auth/sign-out"); }

  std::optional<TallyvaneSession> keyring() { return credentials.readSession(origin); }
  void storeWorkspaceKey(const std::string& id) { preferences.setString("workspaceID." + origin, id); }

  rt::ManualExecutor executor;
  rt::ThreadPool network{"network", 2};
  InMemoryPreferences preferences;
  InMemoryCredentialStore credentials;
  FakeLoginItem loginItem;
  FakeUrlOpener opener;
  FakeAnnouncer announcer;
  FakeCaptureDesktop desktop;
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  TemporaryFolder folder;
  std::vector<std::string> arguments{"--server", origin};
  FakeTimers* timers = nullptr;
  std::unique_ptr<ActivityController> controller;
};

}  // namespace testing
}  // namespace tallyvane
