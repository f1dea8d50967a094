#pragma once

#include <string>
#include <utility>

#include "foundation/UserFacingError.h"

namespace tallyvane {

// Makes the desktop know the application: its launcher entry, the sign-in callback scheme it
// handles and the actions a launcher offers. Installed on every start, so a moved build or a
// changed scheme is picked up.
class DesktopIntegration {
 public:
  virtual ~DesktopIntegration() = default;
  // Throws DesktopIntegrationError when the entry cannot be installed.
  virtual void install() = 0;
};

class DesktopIntegrationError : public UserFacingError {
 public:
  explicit DesktopIntegrationError(std::string sentence) : UserFacingError(std::move(sentence)) {}
};

}  // namespace tallyvane
