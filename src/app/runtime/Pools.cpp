#include "app/runtime/Pools.h"

namespace tallyvane::rt {

namespace {
// Background work yields to the desktop; capture and OCR a little, maintenance more.
constexpr int captureNiceness = 5;
constexpr int lowPriorityNiceness = 10;
}  // namespace

ApplicationPools::ApplicationPools()
    : network_("tv-network", 4),
      capture_("tv-capture", 1, captureNiceness),
      lowPriority_("tv-background", 1, lowPriorityNiceness) {}

Pools ApplicationPools::pools() {
  return Pools{&network_, &capture_, &lowPriority_,
               [] { return std::make_shared<SerialExecutor>("tv-store"); }};
}

}  // namespace tallyvane::rt
