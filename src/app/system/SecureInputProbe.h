#pragma once

namespace tallyvane {

// Whether a password field has keyboard focus somewhere on the desktop.
class SecureInputProbe {
 public:
  virtual ~SecureInputProbe() = default;
  // Callable from any thread.
  virtual bool secureInputIsOn() = 0;
};

}  // namespace tallyvane
