#pragma once

#include <QDBusPendingCall>
#include <coroutine>
#include <memory>
#include <optional>
#include <stop_token>

#include "app/runtime/Executor.h"
#include "app/runtime/TaskContext.h"

#include <QDBusPendingCallWatcher>

namespace tallyvane::rt {

namespace detail {

class DBusReplyAwaiter {
 public:
  using RuntimeAwaitableTag = void;

  explicit DBusReplyAwaiter(QDBusPendingCall call);
  DBusReplyAwaiter(DBusReplyAwaiter&&) = default;
  DBusReplyAwaiter& operator=(DBusReplyAwaiter&&) = delete;
  ~DBusReplyAwaiter();

  bool await_ready() const noexcept { return false; }
  template <RuntimePromise P>
  bool await_suspend(std::coroutine_handle<P> handle) {
    return suspend(handle.promise().context(), handle);
  }
  QDBusPendingCall await_resume();

 private:
  bool suspend(const TaskContext& context, std::coroutine_handle<> handle);
  void detach();

  QDBusPendingCall call_;
  std::stop_token stop_;
  std::shared_ptr<ResumeSlot> slot_;
  std::unique_ptr<QDBusPendingCallWatcher> watcher_;
  std::unique_ptr<std::stop_callback<WakeOnStop>> onStop_;
};

}  // namespace detail

// `QDBusPendingReply<bool> reply = co_await rt::awaitReply(interface.asyncCall("Lock"));` waits for
// a D-Bus reply on the executor's thread and gives the finished call (check `isError()`). Throws
// Cancelled when the task is stopped first; the reply is then ignored.
inline detail::DBusReplyAwaiter awaitReply(QDBusPendingCall call) {
  return detail::DBusReplyAwaiter(std::move(call));
}

}  // namespace tallyvane::rt
