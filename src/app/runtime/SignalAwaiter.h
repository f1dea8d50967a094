#pragma once

#include <QMetaObject>
#include <QObject>
#include <coroutine>
#include <memory>
#include <optional>
#include <stop_token>
#include <tuple>
#include <type_traits>

#include "app/runtime/Executor.h"
#include "app/runtime/TaskContext.h"
#include "foundation/Cancelled.h"

namespace tallyvane::rt {

namespace detail {

template <class... Args>
struct SignalState {
  std::optional<std::tuple<std::decay_t<Args>...>> values;
  std::shared_ptr<ResumeSlot> slot;
};

template <class Sender, class... Args>
class SignalAwaiter {
 public:
  using RuntimeAwaitableTag = void;
  using Signal = void (Sender::*)(Args...);

  SignalAwaiter(Sender* sender, Signal signal) : sender_(sender), signal_(signal) {}
  SignalAwaiter(SignalAwaiter&&) = default;
  SignalAwaiter& operator=(SignalAwaiter&&) = delete;
  ~SignalAwaiter() { detach(); }

  bool await_ready() const noexcept { return false; }

  template <RuntimePromise P>
  bool await_suspend(std::coroutine_handle<P> handle) {
    const TaskContext& context = handle.promise().context();
    if (abandoned(context))
      return true;
    stop_ = context.stop;
    if (stop_.stop_requested() || sender_ == nullptr)
      return false;
    state_ = std::make_shared<SignalState<Args...>>();
    state_->slot = makeSlot(context, handle);
    Executor* executor = context.executor;
    // The frame resumes on a later turn, never inside the emission: the sender may be deleted by
    // the code that follows the await.
    emitted_ = QObject::connect(sender_, signal_, [state = state_, executor](Args... args) {
      if (state->values)
        return;
      state->values.emplace(args...);
      postResume(*executor, state->slot);
    });
    destroyed_ = QObject::connect(sender_, &QObject::destroyed,
                                  [state = state_, executor] { postResume(*executor, state->slot); });
    onStop_ = std::make_unique<std::stop_callback<WakeOnStop>>(stop_, WakeOnStop{executor, state_->slot});
    return true;
  }

  auto await_resume() {
    detach();
    if (stop_.stop_requested() || !state_ || !state_->values)
      throw Cancelled();
    if constexpr (sizeof...(Args) == 1) {
      return std::get<0>(std::move(*state_->values));
    } else if constexpr (sizeof...(Args) > 1) {
      return std::move(*state_->values);
    }
  }

 private:
  void detach() {
    onStop_.reset();
    QObject::disconnect(emitted_);
    QObject::disconnect(destroyed_);
    if (state_ && state_->slot)
      state_->slot->handle = {};
  }

  Sender* sender_;
  Signal signal_;
  std::stop_token stop_;
  std::shared_ptr<SignalState<Args...>> state_;
  QMetaObject::Connection emitted_;
  QMetaObject::Connection destroyed_;
  std::unique_ptr<std::stop_callback<WakeOnStop>> onStop_;
};

}  // namespace detail

// `QString key = co_await rt::awaitSignal(preferences, &Preferences::changed);` waits for the next
// emission of a signal of an object on the executor's thread and gives its arguments (one value,
// a tuple of several, or nothing). The task resumes on a later turn. Throws Cancelled when the
// task is stopped or the sender is destroyed before it emits.
template <class Sender, class Owner, class... Args>
requires std::is_base_of_v<QObject, Sender> && std::is_base_of_v<Owner, Sender>
    detail::SignalAwaiter<Owner, Args...> awaitSignal(Sender* sender, void (Owner::*signal)(Args...)) {
  return detail::SignalAwaiter<Owner, Args...>(sender, signal);
}

}  // namespace tallyvane::rt
