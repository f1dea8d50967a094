#pragma once

#include <string>

namespace tallyvane {

// Speaks a short text to users of a screen reader at once, without moving focus. The Linux form
// raises an accessibility change on the window's banner; the controllers only see this interface.
class Announcer {
 public:
  virtual ~Announcer() = default;
  virtual void announce(const std::string& text) = 0;
};

}  // namespace tallyvane
