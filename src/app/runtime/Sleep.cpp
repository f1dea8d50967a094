#include "app/runtime/Sleep.h"

#include <utility>

#include "foundation/Cancelled.h"

namespace tallyvane::rt {

SleepAwaiter::~SleepAwaiter() {
  disarm();
}

bool SleepAwaiter::suspend(const TaskContext& context, std::coroutine_handle<> handle) {
  if (detail::abandoned(context))
    return true;
  stop_ = context.stop;
  if (stop_.stop_requested())
    return false;
  executor_ = context.executor;
  const TimePoint deadline = duration_ ? executor_->now(clock_) + *duration_ : deadline_;
  slot_ = detail::makeSlot(context, handle);
  timer_ = executor_->postAt(clock_, deadline, [slot = slot_] { slot->resume(); });
  onStop_ =
      std::make_unique<std::stop_callback<detail::WakeOnStop>>(stop_, detail::WakeOnStop{executor_, slot_});
  return true;
}

void SleepAwaiter::await_resume() {
  disarm();
  if (stop_.stop_requested())
    throw Cancelled();
}

void SleepAwaiter::disarm() {
  onStop_.reset();
  if (slot_) {
    slot_->handle = {};
    slot_.reset();
  }
  if (timer_ != 0)
    executor_->cancel(std::exchange(timer_, 0));
}

}  // namespace tallyvane::rt
