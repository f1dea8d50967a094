#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "fakeservice/ServiceHandler.h"

namespace tallyvane {

// Wraps a service so that a user can watch the application recover: every call of the service's
// API waits `latency` first, and answers 429 with "Retry-After", 401, or (at random, `failRate` of
// the time) 503 instead of the real answer. Changes and deletions of time entries can be refused
// with one of the service's own time-entry codes, and one workspace's timers can be read-only, as
// for a user who became a client there. The sign-in pages are never failed.
class FaultInjection : public ServiceHandler {
 public:
  struct Options {
    std::chrono::milliseconds latency{0};
    double failRate = 0;  // 0 to 1
    bool fail401 = false;
    std::optional<int> fail429Seconds;
    // A time-entry code of timeEntryErrorStatus() that every time-entry change is refused with.
    std::optional<std::string> timeEntryError;
    // A workspace whose timer calls (today's summary, time entries, starts and stops) answer 403
    // "CLIENT_READ_ONLY" while it is still listed and its Auto Track calls still answer.
    std::optional<std::string> readOnlyWorkspace;
    unsigned seed = std::random_device{}();
  };

  FaultInjection(ServiceHandler& inner, Options options);

  ServiceReply handle(const HttpRequest& request) override;

  // The HTTP status the service refuses a time-entry change with for `code`: "TIME_OVERLAP",
  // "FUTURE_INTERVAL", "ENTRY_NOT_COMPLETED", "ENTRY_NOT_FOUND" or "ENTRY_CHANGED". None for
  // any other text.
  static std::optional<int> timeEntryErrorStatus(std::string_view code);

  // Whether `path` is one of the timer calls of `workspace`.
  static bool isTimerCall(std::string_view path, std::string_view workspace);

 private:
  ServiceHandler& inner_;
  Options options_;
  std::mutex mutex_;
  std::mt19937 random_;
};

}  // namespace tallyvane
