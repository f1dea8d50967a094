// The timer event stream.
#include "timers/TallyvaneClientTimers.h"

namespace tallyvane::TallyvaneClientTimers {
HttpRequest timeChangesRequest(const TallyvaneClient& client, const TallyvaneSession& session) {
  HttpRequest request = client.signedInRequest("api/internal/timer/events", "GET", {}, session);
  for (HttpHeaderField& field : request.headers) {
    if (field.name == "Accept") {
      field.value = "text/event-stream";
    }
  }
  request.timeout = eventStreamTimeout;
  return request;
}

TimeChangeStream timeChanges(const TallyvaneClient& client, const TallyvaneSession& session,
                             std::stop_token stop) {
  return TimeChangeStream(client.stream(timeChangesRequest(client, session), stop));
}

}  // namespace tallyvane::TallyvaneClientTimers
