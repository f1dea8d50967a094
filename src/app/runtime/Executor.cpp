#include "app/runtime/Executor.h"

namespace tallyvane::rt {

void Executor::setWallClockChangeHandler(std::function<void()> handler) {
  wallClockChanged_ = std::move(handler);
}

void Executor::notifyWallClockChanged() {
  if (wallClockChanged_)
    wallClockChanged_();
}

}  // namespace tallyvane::rt
