#include "app/runtime/ThreadChecker.h"

#include <cstdio>
#include <cstdlib>

#include "app/runtime/BlockingPool.h"
#include "app/runtime/Executor.h"

namespace tallyvane::rt {

#ifndef NDEBUG

namespace detail {

void threadRuleBroken(const char* rule, std::source_location where) {
  std::fprintf(stderr, "Thread rule broken: %s in %s (%s:%u)\n", rule, where.function_name(),
               where.file_name(), static_cast<unsigned>(where.line()));
  std::fflush(stderr);
  std::abort();
}

}  // namespace detail

ThreadChecker::ThreadChecker(const ThreadChecker& other)
    : executor_(other.executor_), pool_(other.pool_), thread_(other.thread_.load()) {}

ThreadChecker& ThreadChecker::operator=(const ThreadChecker& other) {
  executor_ = other.executor_;
  pool_ = other.pool_;
  thread_.store(other.thread_.load());
  return *this;
}

bool ThreadChecker::calledOnValidThread() const {
  if (executor_ != nullptr)
    return executor_->runsOnCurrentThread();
  if (pool_ != nullptr)
    return pool_->runsOnCurrentThread();
  const std::thread::id current = std::this_thread::get_id();
  std::thread::id bound{};
  // The first thread to check binds the checker; every later check compares with it.
  return thread_.compare_exchange_strong(bound, current) || bound == current;
}

void ThreadChecker::check(std::source_location where) const {
  if (!calledOnValidThread())
    detail::threadRuleBroken("called on the wrong thread", where);
}

#endif

}  // namespace tallyvane::rt
