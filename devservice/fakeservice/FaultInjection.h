#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <random>

#include "fakeservice/ServiceHandler.h"

namespace tallyvane {

// Wraps a service so that a user can watch the application recover: every call of the service's
// API waits `latency` first, and answers 429 with "Retry-After", 401, or (at random, `failRate` of
// the time) 503 instead of the real answer. The sign-in pages are never failed.
class FaultInjection : public ServiceHandler {
 public:
  struct Options {
    std::chrono::milliseconds latency{0};
    double failRate = 0;  // 0 to 1
    bool fail401 = false;
    std::optional<int> fail429Seconds;
    unsigned seed = std::random_device{}();
  };

  FaultInjection(ServiceHandler& inner, Options options);

  ServiceReply handle(const HttpRequest& request) override;

 private:
  ServiceHandler& inner_;
  Options options_;
  std::mutex mutex_;
  std::mt19937 random_;
};

}  // namespace tallyvane
