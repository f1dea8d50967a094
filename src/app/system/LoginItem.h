#pragma once

#include <string>

#include "foundation/UserFacingError.h"

namespace tallyvane {

// Whether the application starts when the user logs in. The Linux form is an autostart entry of
// the desktop session; the controller only sees this interface.
class LoginItem {
 public:
  enum class Status { enabled, requiresApproval, notRegistered };

  virtual ~LoginItem() = default;

  virtual Status status() const = 0;
  // Both throw LoginItemError when the registration cannot be changed.
  virtual void registerItem() = 0;
  virtual void unregisterItem() = 0;
};

// A failed registration or unregistration; the sentence is the one the controller shows.
class LoginItemError : public UserFacingError {
 public:
  LoginItemError() : UserFacingError(sentence) {}

  static constexpr const char* sentence =
      "Couldn\u2019t change launch at login. Check Startup Applications in Settings.";
};

}  // namespace tallyvane
