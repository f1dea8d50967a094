#pragma once

#include <array>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <optional>
#include <stop_token>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/runtime/Task.h"
#include "app/runtime/TaskContext.h"
#include "foundation/Cancelled.h"

namespace tallyvane::rt {

namespace detail {

template <class T>
using ChildValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// What the children of one whenAll share: a stop source linked to the parent's stop, the count of
// children still running, the parent to resume when the last ends, and the first failure.
struct LinkState {
  std::stop_source stop;
  std::size_t remaining = 0;
  std::coroutine_handle<> parent;
  std::exception_ptr failure;
  bool cancelled = false;

  // The first failure wins; any failure (a cancellation included) stops the siblings.
  void fail(std::exception_ptr error) noexcept;
  void rethrowFailure() const;
};

struct LinkStopper {
  std::stop_source stop;
  void operator()() noexcept { stop.request_stop(); }
};

class LinkedPromise : public PromiseBase {
 public:
  struct Driver {
    using promise_type = LinkedPromise;
    std::coroutine_handle<LinkedPromise> handle;
  };
  struct Final {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<LinkedPromise> handle) noexcept {
      LinkState* link = handle.promise().link;
      if (--link->remaining == 0 && link->parent)
        return link->parent;
      return std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };
  Driver get_return_object() noexcept { return {std::coroutine_handle<LinkedPromise>::from_promise(*this)}; }
  Final final_suspend() const noexcept { return {}; }
  void return_void() const noexcept {}
  void unhandled_exception() noexcept { link->fail(std::current_exception()); }

  LinkState* link = nullptr;
};

// Owns one child's driver frame (and through it the child's frames).
class DriverFrame {
 public:
  DriverFrame() = default;
  explicit DriverFrame(std::coroutine_handle<LinkedPromise> handle) : handle_(handle) {}
  DriverFrame(DriverFrame&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  DriverFrame& operator=(DriverFrame&& other) noexcept {
    if (this != &other) {
      if (handle_)
        handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~DriverFrame() {
    if (handle_)
      handle_.destroy();
  }
  void start(const TaskContext& context, LinkState& link) {
    handle_.promise().link = &link;
    handle_.promise().context_ = context;
    handle_.resume();
  }

 private:
  std::coroutine_handle<LinkedPromise> handle_;
};

template <class T>
LinkedPromise::Driver drive(Task<T> task, std::optional<ChildValue<T>>* out) {
  if constexpr (std::is_void_v<T>) {
    co_await std::move(task);
    out->emplace();
  } else {
    out->emplace(co_await std::move(task));
  }
}

// Starts every child (each runs inline until it first suspends) under a stop source linked to the
// parent's, and resumes the parent once all have ended.
class LinkBase {
 public:
  using RuntimeAwaitableTag = void;

  LinkBase() = default;
  LinkBase(LinkBase&&) = default;
  LinkBase& operator=(LinkBase&&) = delete;

  bool await_ready() const noexcept { return false; }

 protected:
  bool start(const TaskContext& context, std::coroutine_handle<> parent, std::vector<DriverFrame*> drivers);

  LinkState link_;
  std::unique_ptr<std::stop_callback<LinkStopper>> linkToParent_;
};

template <class... T>
class WhenAllAwaiter : public LinkBase {
 public:
  explicit WhenAllAwaiter(Task<T>... tasks) : tasks_(std::move(tasks)...) {}

  template <RuntimePromise P>
  bool await_suspend(std::coroutine_handle<P> parent) {
    const TaskContext& context = parent.promise().context();
    if (abandoned(context))
      return true;
    makeDrivers(std::index_sequence_for<T...>{});
    std::vector<DriverFrame*> drivers;
    for (auto& driver : drivers_)
      drivers.push_back(&driver);
    return start(context, parent, std::move(drivers));
  }

  std::tuple<ChildValue<T>...> await_resume() {
    linkToParent_.reset();
    link_.rethrowFailure();
    return std::apply([](auto&... values) { return std::tuple<ChildValue<T>...>(std::move(*values)...); },
                      results_);
  }

 private:
  template <std::size_t... I>
  void makeDrivers(std::index_sequence<I...>) {
    ((drivers_[I] = DriverFrame(drive(std::move(std::get<I>(tasks_)), &std::get<I>(results_)).handle)), ...);
  }

  std::tuple<Task<T>...> tasks_;
  std::tuple<std::optional<ChildValue<T>>...> results_;
  std::array<DriverFrame, sizeof...(T)> drivers_;
};

template <class T>
class WhenAllRangeAwaiter : public LinkBase {
 public:
  explicit WhenAllRangeAwaiter(std::vector<Task<T>> tasks)
      : tasks_(std::move(tasks)), results_(tasks_.size()), drivers_(tasks_.size()) {}

  template <RuntimePromise P>
  bool await_suspend(std::coroutine_handle<P> parent) {
    const TaskContext& context = parent.promise().context();
    if (abandoned(context))
      return true;
    std::vector<DriverFrame*> drivers;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
      drivers_[i] = DriverFrame(drive(std::move(tasks_[i]), &results_[i]).handle);
      drivers.push_back(&drivers_[i]);
    }
    return start(context, parent, std::move(drivers));
  }

  auto await_resume() {
    linkToParent_.reset();
    link_.rethrowFailure();
    if constexpr (!std::is_void_v<T>) {
      std::vector<T> values;
      values.reserve(results_.size());
      for (auto& result : results_)
        values.push_back(std::move(*result));
      return values;
    }
  }

 private:
  std::vector<Task<T>> tasks_;
  std::vector<std::optional<ChildValue<T>>> results_;
  std::vector<DriverFrame> drivers_;
};

}  // namespace detail

// Runs child tasks together and linked:
//
//   auto [timer, summary] = co_await rt::whenAll(readTimer(), readSummary());
//   std::vector<Icon> icons = co_await rt::whenAll(std::move(iconTasks));
//
// Each child starts at once (inline, until its first suspension) in the parent's executor and
// root, under a stop token linked to the parent's: stopping the parent stops them all. When one
// fails, the others are stopped and awaited, and only then is the first failure rethrown (a real
// error is preferred to the Cancelled of a stopped sibling). Values come back in argument order;
// a void child gives std::monostate.
template <class... T>
detail::WhenAllAwaiter<T...> whenAll(Task<T>... tasks) {
  return detail::WhenAllAwaiter<T...>(std::move(tasks)...);
}

template <class T>
detail::WhenAllRangeAwaiter<T> whenAll(std::vector<Task<T>> tasks) {
  return detail::WhenAllRangeAwaiter<T>(std::move(tasks));
}

}  // namespace tallyvane::rt
