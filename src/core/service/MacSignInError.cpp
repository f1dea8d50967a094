#include "service/MacSignInError.h"

namespace tallyvane {
namespace {

const char* sentence(MacSignInError::Kind kind) {
  switch (kind) {
    case MacSignInError::Kind::invalidCallback:
      return "Tallyvane couldn\u2019t read that sign-in. Try again.";
    case MacSignInError::Kind::mismatchedState:
      return "That sign-in came from an earlier attempt. Finish signing in on the newest page.";
  }
  return "";
}

}  // namespace

MacSignInError::MacSignInError(Kind kind) : UserFacingError(sentence(kind)), kind_(kind) {}

}  // namespace tallyvane
