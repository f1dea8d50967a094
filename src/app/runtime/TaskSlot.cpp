#include "app/runtime/TaskSlot.h"

#include <exception>

namespace tallyvane::rt {

Task<> TaskSlot::finished() const {
  const TaskHandle running = handle_;
  const std::exception_ptr ignored = co_await running.finished();
  (void)ignored;
}

}  // namespace tallyvane::rt
