#pragma once

#include <optional>
#include <stop_token>

#include "net/LineStream.h"
#include "timers/EventStreamParser.h"
#include "timers/TimeChange.h"

namespace tallyvane {

// The timer events of one open event stream. The body's lines are read on the transport's own
// thread and queued without limit; `next` turns them into events. Dropping or cancelling the
// stream closes the connection.
class TimeChangeStream {
 public:
  explicit TimeChangeStream(LineStream lines) : lines_(std::move(lines)) {}

  // The next event, waiting for it; nothing once the body ended (or the stream was cancelled).
  // Throws the error that ended the body, and `Cancelled` when `stop` is requested.
  std::optional<TimeChange> next(std::stop_token stop = {});

  void cancel() { lines_.cancel(); }

 private:
  LineStream lines_;
  EventStreamParser parser_;
};

}  // namespace tallyvane
