#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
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

}  // namespace detail

// Runs a blocking call on `pool` and resumes the task on its executor with the call's result or
// exception:
//
//   const auto timer = co_await rt::runBlocking(*pools.network, [client, session](std::stop_token stop) {
//     return client.activeTimer(session, stop);
//   });
//
// The call receives a stop token that is requested when the task is stopped or destroyed; the core
// calls poll it. A stopped task resumes at once with Cancelled while the call is left to finish on
// its thread, and its result is then dropped. A task already stopped never submits the call. The
// callable is moved to the pool thread and destroyed there.
template <class F>
requires std::invocable<F&, std::stop_token> detail::BlockingAwaiter<F> runBlocking(BlockingPool& pool,
                                                                                    F callable) {
  return detail::BlockingAwaiter<F>(pool, std::move(callable));
}

}  // namespace tallyvane::rt
