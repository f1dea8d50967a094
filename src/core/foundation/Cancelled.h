#pragma once

#include <exception>

namespace tallyvane {

// A cancelled call. Never an error shown to a user: whoever catches it ends quietly.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace tallyvane
