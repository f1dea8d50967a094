#include "app/capture/AccessCheckAwaiter.h"

#include <chrono>
#include <exception>
#include <utility>

#include "foundation/Cancelled.h"

namespace tallyvane {

void AccessCheckAwaiter::CancelWaiter::operator()() noexcept {
  executor->post([check = check, id = waiter] {
    if (const auto alive = check.lock()) {
      alive->cancel(id);
    }
  });
}

AccessCheckAwaiter::~AccessCheckAwaiter() {
  disarm();
  // A frame destroyed while it waits leaves the check; its resume then finds no frame to wake.
  if (waiter_ && check_ && check_->isWaiting(*waiter_)) {
    check_->cancel(*waiter_);
  }
}

bool AccessCheckAwaiter::suspend(const rt::TaskContext& context, std::coroutine_handle<> handle) {
  if (rt::detail::abandoned(context)) {
    return true;
  }
  executor_ = context.executor;
  if (context.stop.stop_requested()) {
    cancelledAtOnce_ = true;
    return false;
  }
  wait_ = std::make_shared<Wait>();
  wait_->slot = rt::detail::makeSlot(context, handle);
  std::shared_ptr<Wait> wait = wait_;
  rt::Executor* executor = executor_;
  waiter_ = check_->enter([wait, executor](PermissionAccessCheck::Outcome outcome) {
    wait->outcome = std::move(outcome);
    rt::detail::postResume(*executor, wait->slot);
  });
  if (!waiter_) {
    return false;
  }
  const auto timeout = std::chrono::duration_cast<rt::Duration>(check_->timeout());
  std::weak_ptr<PermissionAccessCheck> weak = check_;
  const PermissionAccessCheck::WaiterId id = *waiter_;
  timer_ =
      executor_->postAt(rt::Clock::continuous, executor_->now(rt::Clock::continuous) + timeout, [weak, id] {
        if (const auto alive = weak.lock()) {
          alive->timeOut(id);
        }
      });
  onStop_ =
      std::make_unique<std::stop_callback<CancelWaiter>>(context.stop, CancelWaiter{executor_, weak, id});
  return true;
}

void AccessCheckAwaiter::await_resume() {
  disarm();
  if (cancelledAtOnce_) {
    throw Cancelled();
  }
  if (wait_ && wait_->outcome) {
    std::rethrow_exception(wait_->outcome);
  }
}

void AccessCheckAwaiter::disarm() {
  onStop_.reset();
  if (wait_ && wait_->slot) {
    wait_->slot->handle = {};
  }
  if (timer_ != 0) {
    executor_->cancel(std::exchange(timer_, 0));
  }
}

}  // namespace tallyvane
