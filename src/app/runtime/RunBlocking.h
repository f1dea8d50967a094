#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <tuple>
#include <type_traits>
#include <utility>

#include "app/runtime/BlockingPool.h"
#include "app/runtime/Executor.h"
#include "app/runtime/TaskContext.h"
#include "foundation/Cancelled.h"

namespace tallyvane::rt {

namespace detail {

template <class R>
struct BlockingJob {
  std::stop_source stop;
  std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
  std::exception_ptr error;
  std::shared_ptr<ResumeSlot> slot;  // read and cleared on the executor thread only
  Executor* executor = nullptr;
};

// Stops the blocking call when its task is stopped, and wakes the task at once.
struct StopBlockingJob {
  std::stop_source job;
  WakeOnStop wake;
  void operator()() noexcept {
    job.request_stop();
    wake();
  }
};

template <class F>
class BlockingAwaiter {
 public:
  using RuntimeAwaitableTag = void;
  using Result = std::invoke_result_t<F&, std::stop_token>;

  BlockingAwaiter(BlockingPool& pool, F callable) : pool_(&pool), callable_(std::move(callable)) {}
  BlockingAwaiter(BlockingAwaiter&&) = default;
  BlockingAwaiter& operator=(BlockingAwaiter&&) = delete;
  ~BlockingAwaiter() {
    onStop_.reset();
    if (job_) {
      job_->stop.request_stop();
      if (job_->slot)
        job_->slot->handle = {};
    }
  }

  bool await_ready() const noexcept { return false; }

  template <RuntimePromise P>
  bool await_suspend(std::coroutine_handle<P> handle) {
    const TaskContext& context = handle.promise().context();
    if (abandoned(context))
      return true;
    stop_ = context.stop;
    if (stop_.stop_requested())
      return false;
    job_ = std::make_shared<BlockingJob<Result>>();
    job_->slot = makeSlot(context, handle);
    job_->executor = context.executor;
    auto callable = std::make_shared<F>(std::move(callable_));
    pool_->submit([job = job_, callable] {
      try {
        if constexpr (std::is_void_v<Result>) {
          std::invoke(*callable, job->stop.get_token());
          job->value.emplace(true);
        } else {
          job->value.emplace(std::invoke(*callable, job->stop.get_token()));
        }
      } catch (...) {
        job->error = std::current_exception();
      }
      job->executor->post([job] {
        if (auto slot = job->slot)
          slot->resume();
      });
    });
    onStop_ = std::make_unique<std::stop_callback<StopBlockingJob>>(
        stop_, StopBlockingJob{job_->stop, WakeOnStop{context.executor, job_->slot}});
    return true;
  }

  Result await_resume() {
    onStop_.reset();
    if (stop_.stop_requested())
      throw Cancelled();
    if (job_->error)
      std::rethrow_exception(job_->error);
    if constexpr (!std::is_void_v<Result>)
      return std::move(*job_->value);
  }

 private:
  BlockingPool* pool_;
  F callable_;
  std::stop_token stop_;
  std::shared_ptr<BlockingJob<Result>> job_;
  std::unique_ptr<std::stop_callback<StopBlockingJob>> onStop_;
};

// The callable and the arguments of a blocking call, copied, invoked with the stop token last.
template <class F, class... Args>
class BoundCall {
 public:
  BoundCall(F callable, Args... args) : callable_(std::move(callable)), args_(std::move(args)...) {}
  decltype(auto) operator()(std::stop_token stop) {
    return std::apply([&](Args&... args) -> decltype(auto) { return std::invoke(callable_, args..., stop); },
                      args_);
  }

 private:
  F callable_;
  std::tuple<Args...> args_;
};

}  // namespace detail

// Runs a blocking call on `pool` and resumes the task on its executor with the call's result or
// exception. The call receives a stop token that is requested when the task is stopped or
// destroyed; the core calls poll it. A stopped task resumes at once with Cancelled while the call
// is left to finish on its thread, and its result is then dropped. A task already stopped never
// submits the call. The callable is moved to the pool thread and destroyed there, so it must own
// what it uses (capture by value, never references into the task's frame).
//
// g++ 12 destroys twice any lambda that captures by value, and any aggregate temporary, written
// inside an expression that contains co_await (a bitwise copy of the temporary is destroyed as
// well). So name the call first, or pass a function and its arguments:
//
//   auto read = rt::runBlocking(*pools.network, [client, session](std::stop_token stop) {
//     return client.activeTimer(session, stop);
//   });
//   const auto timer = co_await std::move(read);
//
//   const auto timer = co_await rt::runBlocking(*pools.network, &TallyvaneClient::activeTimer, client_,
//   session);
//
// With arguments the call is `std::invoke(callable, copiesOfArgs..., stopToken)`: a function, a
// member function (the object first) or a lambda without captures, and named values (copied here).
template <class F>
requires std::invocable<F&, std::stop_token> detail::BlockingAwaiter<F> runBlocking(BlockingPool& pool,
                                                                                    F callable) {
  return detail::BlockingAwaiter<F>(pool, std::move(callable));
}

template <class F, class First, class... Rest>
requires std::invocable < F&, std::decay_t<First>
&, std::decay_t<Rest>&...,
    std::stop_token >
        detail::BlockingAwaiter<detail::BoundCall<F, std::decay_t<First>, std::decay_t<Rest>...>> runBlocking(
            BlockingPool& pool, F callable, First&& first, Rest&&... rest) {
  using Call = detail::BoundCall<F, std::decay_t<First>, std::decay_t<Rest>...>;
  return detail::BlockingAwaiter<Call>(
      pool, Call(std::move(callable), std::forward<First>(first), std::forward<Rest>(rest)...));
}

}  // namespace tallyvane::rt
