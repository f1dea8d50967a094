#include "app/settings/SheetPreferences.h"

namespace tallyvane {

SheetPreferences::~SheetPreferences() = default;

}  // namespace tallyvane
