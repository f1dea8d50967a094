#include "app/calendar/CalendarSource.h"

namespace tallyvane {

CalendarSource::~CalendarSource() = default;

}  // namespace tallyvane
