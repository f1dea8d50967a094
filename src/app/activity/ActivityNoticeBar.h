#pragma once

#include <optional>
#include <string>

namespace tallyvane {

// The one-line bar above the calendar: what keeps the activity from being up to date, or the
// controller's error once it is. Pure.
struct ActivityNoticeBar {
  enum class Symbol { error, display };
  enum class Action { none, settings, openScreenSettings };

  Symbol symbol = Symbol::display;
  std::string message;
  Action action = Action::none;

  bool operator==(const ActivityNoticeBar&) const = default;

  static inline const char* const screenAccessMessage =
      "Allow screen access to keep your activity up to date.";
  static inline const char* const gettingReadyMessage = "Getting your activity ready\u2026";

  // None when the controller is ready and has no error.
  static std::optional<ActivityNoticeBar> choose(bool ready, bool screenPermission,
                                                 const std::optional<std::string>& error);
};

}  // namespace tallyvane
