#include "strip/MenuBarValues.h"

#include <algorithm>

#include "foundation/Seconds.h"

namespace tallyvane {

std::int64_t MenuBarValues::elapsedBetween(Date start, Date at) {
  return std::max<std::int64_t>(0, Seconds::whole(at - start));
}

}  // namespace tallyvane
