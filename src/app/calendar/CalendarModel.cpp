#include "app/calendar/CalendarModel.h"

namespace tallyvane {

CalendarModel::~CalendarModel() = default;

}  // namespace tallyvane
