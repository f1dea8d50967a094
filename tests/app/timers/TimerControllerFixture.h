#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime/ManualExecutor.h"
#include "app/runtime/TaskScope.h"
#include "app/timers/TimerController.h"
#include "foundation/StrictJson.h"
#include "support/FakeTransport.h"
#include "support/app/InMemoryPreferences.h"
#include "support/app/ManualPool.h"

namespace tallyvane::testing {

// The service's path for the running timer.
inline constexpr char activePath[] = "/api/internal/timer";
inline constexpr char projectA[] = "0A1B2C3D-0000-4000-8000-0000000000AA";
inline constexpr char projectB[] = "0A1B2C3D-0000-4000-8000-0000000000BB";
inline constexpr char clientA[] = "AAAAAAAA-0000-4000-8000-000000000001";
inline constexpr char timerOne[] = "11111111-0000-4000-8000-000000000001";
inline constexpr char timerTwo[] = "22222222-0000-4000-8000-000000000002";

// The service's timer object.
inline Json timerJson(const std::string& id, const std::string& project, std::int64_t elapsed,
                      std::optional<std::string> note = std::nullopt, const std::string& workspace = "ws-1") {
  return Json{{"id", id},
              {"clientId", clientA},
              {"clientName", "Acme"},
              {"projectId", project},
              {"projectName", project == projectA ? "Website" : "Shop"},
              {"color", "#3366FF"},
              {"billable", true},
              {"note", note ? Json(*note) : Json(nullptr)},
              {"startedAt", "2026-01-05T08:00:00.000Z"},
              {"elapsedSeconds", elapsed},
              {"workspaceId", workspace}};
}

inline HttpResponse okJson(const Json& body) {
  return FakeTransport::response(200, body.dump());
}

inline HttpResponse activeAnswer(std::optional<Json> timer) {
  return okJson(Json{{"timer", timer ? *timer : Json(nullptr)}});
}

// A refusal with the service's error envelope.
inline HttpResponse refusal(int status, const std::string& code = "HTTP_ERROR",
                            std::optional<std::string> retryAfter = std::nullopt) {
  std::vector<HttpHeaderField> headers;
  if (retryAfter)
    headers.push_back({"Retry-After", *retryAfter});
  return FakeTransport::response(status, Json{{"error", {{"code", code}, {"message", code}}}}.dump(),
                                 std::move(headers));
}

// A timer controller on virtual time whose service calls wait in a hand-run pool: each call is
// answered by the route of its path when the test runs the pool.
class TimerControllerFixture {
 public:
  using Answer = std::function<HttpResponse(const HttpRequest&)>;
  static constexpr char origin[] = "http://127.0.0.1:8080";

  TimerControllerFixture() {
    transport->setHandler([this](const HttpRequest& request) { return answer(request); });
    on("/api/internal/timer", [](const HttpRequest&) { return activeAnswer(std::nullopt); });
    on("/api/internal/workspaces/ws-1/mobile/summary", [](const HttpRequest&) {
      return okJson(Json{{"trackedSeconds", 600}, {"earnings", Json::array()}});
    });
    on("/api/internal/workspaces/ws-2/mobile/summary", [](const HttpRequest&) {
      return okJson(Json{{"trackedSeconds", 60}, {"earnings", Json::array()}});
    });
    on("/api/internal/workspaces/ws-1/time-entries", [](const HttpRequest&) {
      return okJson(Json{{"entries", Json::array()}, {"nextCursor", nullptr}});
    });
    on("/api/internal/workspaces/ws-2/time-entries", [](const HttpRequest&) {
      return okJson(Json{{"entries", Json::array()}, {"nextCursor", nullptr}});
    });
    // The event stream stays refused: these tests watch the reads and the poll.
    on("/api/internal/timer/events", [](const HttpRequest&) { return refusal(404, "RESOURCE_NOT_FOUND"); });
  }

  ~TimerControllerFixture() {
    scope.reset();
    controller.reset();
  }

  TimerControllerFixture(const TimerControllerFixture&) = delete;
  TimerControllerFixture& operator=(const TimerControllerFixture&) = delete;

  // Answers the requests whose path is `path` from now on.
  void on(const std::string& path, Answer answer) {
    const std::lock_guard lock(mutex_);
    routes_[path] = std::move(answer);
  }

  // The paths of the requests made so far, the event stream left out, in order.
  std::vector<std::string> paths() const {
    std::vector<std::string> result;
    for (const HttpRequest& request : transport->requests()) {
      const std::string path = pathOf(request);
      if (path != "/api/internal/timer/events")
        result.push_back(path);
    }
    return result;
  }
  std::vector<HttpRequest> requestsTo(const std::string& path) const {
    std::vector<HttpRequest> result;
    for (const HttpRequest& request : transport->requests()) {
      if (pathOf(request) == path)
        result.push_back(request);
    }
    return result;
  }

  TimerController& make() {
    controller = std::make_unique<TimerController>(
        executor, rt::Pools{&network, &network, &network, {}}, preferences,
        TallyvaneClient(origin, wire ? wire : std::shared_ptr<const QelTransport>(transport)),
        [this] { return timeZone; });
    return *controller;
  }

  // Runs held calls and what they lead to until nothing is left to run.
  void settle() {
    do {
      executor.runUntilIdle();
    } while (network.runAll() > 0);
  }

  Date now() const {
    return Date::fromUnix(std::chrono::duration<double>(executor.now(rt::Clock::wall)).count());
  }
  double monotonicSeconds() const {
    return std::chrono::duration<double>(executor.now(rt::Clock::monotonic)).count();
  }

  static std::string pathOf(const HttpRequest& request) {
    std::string path = request.url.substr(std::string(origin).size());
    return path.substr(0, path.find('?'));
  }

  rt::ManualExecutor executor;
  ManualPool network;
  InMemoryPreferences preferences;
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  // The transport the controller's client uses, when not `transport` itself.
  std::shared_ptr<const QelTransport> wire;
  TallyvaneSession session{"sid=abc", "user-1"};
  std::string timeZone = "Europe/Berlin";
  std::unique_ptr<TimerController> controller;
  // Tasks of the test itself; destroyed before the controller.
  std::unique_ptr<rt::TaskScope> scope = std::make_unique<rt::TaskScope>(executor);

  // Starts a timer through the controller; the result holds the start's text once it ended.
  std::shared_ptr<std::optional<std::optional<std::string>>> startTimer(
      const std::string& project, std::optional<std::string> note = {}) {
    auto result = std::make_shared<std::optional<std::optional<std::string>>>();
    scope->spawn([this, result, project, note]() -> rt::Task<> {
      result->emplace(co_await controller->start(project, project == projectA ? "Website" : "Shop", clientA,
                                                 "Acme", true, note));
    });
    return result;
  }
  // Runs `refresh` as a task of the test; the flag tells when it returned.
  std::shared_ptr<bool> refresh(bool everything, bool afterChange = false) {
    auto returned = std::make_shared<bool>(false);
    scope->spawn([this, returned, everything, afterChange]() -> rt::Task<> {
      co_await controller->refresh(everything, afterChange);
      *returned = true;
    });
    return returned;
  }

 private:
  HttpResponse answer(const HttpRequest& request) {
    Answer route;
    {
      const std::lock_guard lock(mutex_);
      const auto found = routes_.find(pathOf(request));
      if (found == routes_.end())
        return refusal(500);
      route = found->second;
    }
    return route(request);
  }

  mutable std::mutex mutex_;
  std::map<std::string, Answer> routes_;
};

}  // namespace tallyvane::testing
