#include "app/runtime/DBusReply.h"

#include <QDBusPendingCallWatcher>

#include "foundation/Cancelled.h"

namespace tallyvane::rt::detail {

DBusReplyAwaiter::DBusReplyAwaiter(QDBusPendingCall call) : call_(std::move(call)) {}

DBusReplyAwaiter::~DBusReplyAwaiter() {
  detach();
}

bool DBusReplyAwaiter::suspend(const TaskContext& context, std::coroutine_handle<> handle) {
  if (abandoned(context))
    return true;
  stop_ = context.stop;
  if (stop_.stop_requested() || call_.isFinished())
    return false;
  slot_ = makeSlot(context, handle);
  watcher_ = std::make_unique<QDBusPendingCallWatcher>(call_);
  Executor* executor = context.executor;
  // Resume on a later turn, outside the watcher's signal: the watcher dies with this awaiter.
  QObject::connect(watcher_.get(), &QDBusPendingCallWatcher::finished,
                   [slot = slot_, executor] { postResume(*executor, slot); });
  onStop_ = std::make_unique<std::stop_callback<WakeOnStop>>(stop_, WakeOnStop{executor, slot_});
  return true;
}

QDBusPendingCall DBusReplyAwaiter::await_resume() {
  detach();
  if (stop_.stop_requested())
    throw Cancelled();
  return call_;
}

void DBusReplyAwaiter::detach() {
  onStop_.reset();
  if (slot_) {
    slot_->handle = {};
    slot_.reset();
  }
  watcher_.reset();
}

}  // namespace tallyvane::rt::detail
