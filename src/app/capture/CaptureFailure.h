#pragma once

#include <string_view>

#include "foundation/UserFacingError.h"

namespace tallyvane {

// Why a capture or the screen access check refused; each case has exactly one user text.
class CaptureFailure : public UserFacingError {
 public:
  enum class Case {
    permission,
    noWindow,
    changedApplication,
    accessCheckTimedOut,
    sensitive,
  };

  explicit CaptureFailure(Case failureCase);

  Case failureCase() const noexcept { return case_; }
  bool operator==(const CaptureFailure& other) const noexcept { return case_ == other.case_; }

  static std::string_view userText(Case failureCase);
  using UserFacingError::userText;

 private:
  Case case_;
};

}  // namespace tallyvane
