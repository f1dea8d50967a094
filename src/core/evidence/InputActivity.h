#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace tallyvane {

// How long ago the user last gave any input; the controller decides what counts as idle.
namespace InputActivity {

// Maps an event source state and an event type to seconds since the last such event. The
// platform layer supplies the real one (the X11 screensaver extension); tests pass their own.
using Query = std::function<double(std::int32_t sourceState, std::uint32_t eventType)>;

// The combined state of every input source of the session.
inline constexpr std::int32_t combinedSessionState = 0;
// Any kind of input event.
inline constexpr std::uint32_t anyInputEventType = 0xFFFF'FFFFu;

// The query's answer for any input in the combined session state, when it is finite and not
// negative; nothing otherwise.
std::optional<double> secondsSinceLastInput(const Query& query);

}  // namespace InputActivity
}  // namespace tallyvane
