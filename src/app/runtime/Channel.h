#pragma once

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

#include "app/runtime/Executor.h"
#include "app/runtime/TaskContext.h"
#include "foundation/Cancelled.h"

namespace tallyvane::rt {

namespace detail {

template <class T>
struct ChannelState {
  std::mutex mutex;
  std::deque<T> items;
  bool closed = false;
  std::exception_ptr failure;
  std::stop_source stop;  // requested when the consumer lets go of the channel
  std::shared_ptr<ResumeSlot> waiter;
  Executor* executor = nullptr;
  bool wakePosted = false;

  // Under `mutex`: wakes the waiting consumer on its executor, once per wait.
  void wakeLocked(const std::shared_ptr<ChannelState>& self) {
    if (!waiter || wakePosted)
      return;
    wakePosted = true;
    executor->post([self] {
      std::shared_ptr<ResumeSlot> slot;
      {
        const std::lock_guard lock(self->mutex);
        self->wakePosted = false;
        // The consumer may have taken the items meanwhile and be waiting again: wake it only
        // when there is something for it.
        if (self->items.empty() && !self->closed)
          return;
        slot = self->waiter;
      }
      if (slot)
        slot->resume();
    });
  }
};

template <class T>
class NextAwaiter {
 public:
  using RuntimeAwaitableTag = void;

  explicit NextAwaiter(std::shared_ptr<ChannelState<T>> state) : state_(std::move(state)) {}
  NextAwaiter(NextAwaiter&&) = default;
  NextAwaiter& operator=(NextAwaiter&&) = delete;
  ~NextAwaiter() { detach(); }

  bool await_ready() const noexcept { return false; }

  template <RuntimePromise P>
  bool await_suspend(std::coroutine_handle<P> handle) {
    const TaskContext& context = handle.promise().context();
    if (abandoned(context))
      return true;
    stop_ = context.stop;
    if (stop_.stop_requested())
      return false;
    {
      const std::lock_guard lock(state_->mutex);
      if (!state_->items.empty() || state_->closed)
        return false;
      slot_ = makeSlot(context, handle);
      state_->waiter = slot_;
      state_->executor = context.executor;
    }
    onStop_ = std::make_unique<std::stop_callback<WakeOnStop>>(stop_, WakeOnStop{context.executor, slot_});
    return true;
  }

  std::optional<T> await_resume() {
    detach();
    if (stop_.stop_requested())
      throw Cancelled();
    const std::lock_guard lock(state_->mutex);
    if (!state_->items.empty()) {
      std::optional<T> item(std::move(state_->items.front()));
      state_->items.pop_front();
      return item;
    }
    if (state_->failure)
      std::rethrow_exception(state_->failure);
    return std::nullopt;
  }

 private:
  void detach() {
    onStop_.reset();
    if (!slot_)
      return;
    slot_->handle = {};
    const std::lock_guard lock(state_->mutex);
    if (state_->waiter == slot_)
      state_->waiter.reset();
    slot_.reset();
  }

  std::shared_ptr<ChannelState<T>> state_;
  std::stop_token stop_;
  std::shared_ptr<ResumeSlot> slot_;
  std::unique_ptr<std::stop_callback<WakeOnStop>> onStop_;
};

}  // namespace detail

// The sending end of a Channel, for the thread that fills it. Copyable; safe from any thread.
template <class T>
class ChannelWriter {
 public:
  explicit ChannelWriter(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  // Queues an item for the consumer. False (and the item dropped) once the channel is closed.
  bool push(T item) const {
    const std::lock_guard lock(state_->mutex);
    if (state_->closed)
      return false;
    state_->items.push_back(std::move(item));
    state_->wakeLocked(state_);
    return true;
  }
  // Ends the stream: the consumer gets the queued items, then `failure` rethrown, or the end (none).
  // Later closes and pushes are ignored.
  void close(std::exception_ptr failure = nullptr) const {
    const std::lock_guard lock(state_->mutex);
    if (state_->closed)
      return;
    state_->closed = true;
    state_->failure = std::move(failure);
    state_->wakeLocked(state_);
  }
  // Requested when the consumer lets go of the channel: the reading thread should stop.
  std::stop_token stopToken() const { return state_->stop.get_token(); }

 private:
  std::shared_ptr<detail::ChannelState<T>> state_;
};

// A stream of items that a reading thread produces and one task consumes:
//
//   rt::Channel<TimeChange> changes;
//   changes.startReader([stream](rt::ChannelWriter<TimeChange> out, std::stop_token stop) {
//     while (auto change = stream->next(stop)) out.push(*change);
//   });
//   while (std::optional<TimeChange> change = co_await changes.next()) { ... }
//
// next() gives the next item, none once the stream ended, rethrows the reader's failure after the
// queued items, and throws Cancelled when the consuming task is stopped. Destroying the channel
// (with the consumer's frame) closes it, requests the reader's stop and joins its thread, so
// readers must poll the stop token. One consumer at a time.
template <class T>
class Channel {
 public:
  Channel() : state_(std::make_shared<detail::ChannelState<T>>()) {}
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ~Channel() {
    {
      const std::lock_guard lock(state_->mutex);
      state_->closed = true;
    }
    state_->stop.request_stop();
    if (reader_.joinable())
      reader_.join();
  }

  ChannelWriter<T> writer() const { return ChannelWriter<T>(state_); }

  // Runs `reader(writer, stopToken)` on a thread of its own; the channel is closed when it returns
  // (with its exception, if it threw).
  template <class F>
  void startReader(F reader) {
    reader_ = std::thread([writer = writer(), reader = std::move(reader)]() mutable {
      try {
        reader(writer, writer.stopToken());
        writer.close();
      } catch (...) {
        writer.close(std::current_exception());
      }
    });
  }

  detail::NextAwaiter<T> next() { return detail::NextAwaiter<T>(state_); }

 private:
  std::shared_ptr<detail::ChannelState<T>> state_;
  std::thread reader_;
};

}  // namespace tallyvane::rt
