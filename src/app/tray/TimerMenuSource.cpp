#include "app/tray/TimerMenuSource.h"

namespace tallyvane {

TimerMenuSource::~TimerMenuSource() = default;

}  // namespace tallyvane
