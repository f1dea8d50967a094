#pragma once

#include <string>

namespace tallyvane {

// The workspace in which the running timer runs when that is not the user's current one.
struct TimerWorkspace {
  std::string id;
  std::string name;  // never empty

  bool operator==(const TimerWorkspace&) const = default;
};

}  // namespace tallyvane
