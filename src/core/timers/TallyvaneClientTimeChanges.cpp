// The timer event stream.
#include "timers/TallyvaneClientTimers.h"

namespace tallyvane::TimerService {
namespace {

constexpr double eventStreamTimeout = 45;

}  // namespace

TimeChangeStream timeChanges(const TallyvaneClient& client, const TallyvaneSession& session,
                             std::stop_token stop) {
  HttpRequest request = client.signedInRequest("api/internal/timer/events", "GET", {}, session);
  for (HttpHeaderField& field : request.headers) {
    if (field.name == "Accept") {
      field.value = "text/event-stream";
    }
  }
  // The transport treats the request's time-out as the longest wait for data, so keep-alive
  // comments hold a quiet stream open beyond it.
  request.timeout = eventStreamTimeout;
  return TimeChangeStream(client.stream(request, stop));
}

}  // namespace tallyvane::TimerService
