#include "app/timers/StartTimerSource.h"

namespace tallyvane {

StartTimerSource::~StartTimerSource() = default;

}  // namespace tallyvane
