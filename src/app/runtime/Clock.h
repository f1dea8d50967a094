#pragma once

#include <chrono>

namespace tallyvane::rt {

// The three clocks a task can wait on.
//  - wall:       calendar time (dates, midnight, "now" shown to the user); jumps when the user or
//                NTP sets the clock. Counted from 1970-01-01T00:00:00Z.
//  - monotonic:  never jumps and stops while the machine sleeps: retry delays, time-outs, waits
//                that should not expire during a suspend.
//  - continuous: never jumps and keeps counting while the machine sleeps: loops that should run
//                again soon after a wake ("work, then sleep 15 s").
enum class Clock { wall, monotonic, continuous };

using Duration = std::chrono::nanoseconds;
// A reading of one clock, as the time since that clock's origin.
using TimePoint = std::chrono::nanoseconds;

}  // namespace tallyvane::rt
