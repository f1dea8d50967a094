#pragma once

#include "activity/Observation.h"
#include "store/SharedList.h"

namespace tallyvane {

// The store's observations as it hands them out, shared and never copied.
using ObservationList = SharedList<Observation>;

}  // namespace tallyvane
