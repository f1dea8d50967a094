#pragma once

#include "foundation/UserFacingError.h"

namespace tallyvane {

// A sign-in callback that cannot complete the pending browser sign-in.
class MacSignInError : public UserFacingError {
 public:
  enum class Kind {
    // Not the callback URL, an item or value missing, or an ill-formed code.
    invalidCallback,
    // A well-formed callback of another attempt.
    mismatchedState,
  };

  explicit MacSignInError(Kind kind);

  static MacSignInError invalidCallback() { return MacSignInError(Kind::invalidCallback); }
  static MacSignInError mismatchedState() { return MacSignInError(Kind::mismatchedState); }

  Kind kind() const { return kind_; }

  bool operator==(const MacSignInError& other) const { return kind_ == other.kind_; }

 private:
  Kind kind_;
};

}  // namespace tallyvane
