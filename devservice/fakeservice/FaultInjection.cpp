#include "fakeservice/FaultInjection.h"

#include <array>
#include <string>
#include <thread>
#include <utility>

namespace tallyvane {

FaultInjection::FaultInjection(ServiceHandler& inner, Options options)
    : inner_(inner), options_(options), random_(options.seed) {}

ServiceReply FaultInjection::handle(const HttpRequest& request) {
  const ServiceTarget target = ServiceTarget::of(request.url);
  if (target.path.rfind("/api/", 0) != 0) {
    return inner_.handle(request);
  }
  if (options_.latency.count() > 0) {
    std::this_thread::sleep_for(options_.latency);
  }
  if (options_.fail429Seconds) {
    return ServiceReply::error(429, "RATE_LIMITED",
                               {{"Retry-After", std::to_string(*options_.fail429Seconds)}});
  }
  // The code exchange has no session to refuse.
  if (options_.fail401 && target.path != "/api/internal/mac/exchange") {
    return ServiceReply::error(401, "AUTHENTICATION_REQUIRED");
  }
  if (options_.timeEntryError && (request.method == "PATCH" || request.method == "DELETE") &&
      target.path.rfind("/api/internal/workspaces/", 0) == 0 &&
      target.path.find("/time-entries/") != std::string::npos) {
    return ServiceReply::error(timeEntryErrorStatus(*options_.timeEntryError).value_or(409),
                               *options_.timeEntryError);
  }
  if (options_.readOnlyWorkspace && isTimerCall(target.path, *options_.readOnlyWorkspace)) {
    return ServiceReply::error(403, "CLIENT_READ_ONLY");
  }
  if (options_.failRate > 0) {
    bool fails = false;
    {
      std::lock_guard lock(mutex_);
      fails = std::uniform_real_distribution<double>(0, 1)(random_) < options_.failRate;
    }
    if (fails) {
      return ServiceReply::error(503, "SERVICE_UNAVAILABLE");
    }
  }
  return inner_.handle(request);
}

bool FaultInjection::isTimerCall(std::string_view path, std::string_view workspace) {
  const std::string prefix = "/api/internal/workspaces/" + std::string(workspace) + "/";
  if (path.substr(0, prefix.size()) != prefix) {
    return false;
  }
  const std::string_view tail = path.substr(prefix.size());
  return tail == "mobile/summary" || tail == "time-entries" || tail.substr(0, 13) == "time-entries/" ||
         tail.substr(0, 7) == "timers/";
}

std::optional<int> FaultInjection::timeEntryErrorStatus(std::string_view code) {
  static constexpr std::array<std::pair<std::string_view, int>, 5> statuses = {{
      {"TIME_OVERLAP", 409},
      {"FUTURE_INTERVAL", 422},
      {"ENTRY_NOT_COMPLETED", 409},
      {"ENTRY_NOT_FOUND", 404},
      {"ENTRY_CHANGED", 409},
  }};
  for (const auto& [known, status] : statuses) {
    if (known == code) {
      return status;
    }
  }
  return std::nullopt;
}

}  // namespace tallyvane
