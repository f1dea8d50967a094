#pragma once

#include <chrono>
#include <cstdint>

namespace tallyvane {

// Numbers of seconds turned into waits and whole counts, held in range on the way. A server may
// ask for a wait of centuries (a Retry-After of 99999999999 seconds, or a date in the year 9999),
// and arithmetic on its answers can do the same; that many nanoseconds do not fit in 64 bits, and a
// conversion that overflows is undefined: in practice it comes out negative and ends the wait at
// once. Every conversion of such a number goes through here.
namespace Seconds {

// The longest wait the program schedules: a year, as good as for ever to a program that runs for
// days, and far enough inside the 64-bit range of nanoseconds to be added to any clock's reading.
inline constexpr double longestWait = 365.0 * 24 * 60 * 60;

// `seconds` as a wait: at least 0 and at most `longestWait`; not a number counts as 0.
double clampedWait(double seconds);

// The same wait as a duration, for sleeps and timers.
std::chrono::nanoseconds waitDuration(double seconds);

// `seconds` cut toward zero to whole seconds, held within the 64-bit range; not a number gives 0.
std::int64_t whole(double seconds);

}  // namespace Seconds
}  // namespace tallyvane
