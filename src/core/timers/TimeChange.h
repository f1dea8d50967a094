#pragma once

namespace tallyvane {

// One event of the timer stream. The events carry no timer data: the reader fetches what changed.
enum class TimeChange {
  ready,    // the stream is live ("ready")
  changed,  // a timer changed ("change")
};

}  // namespace tallyvane
