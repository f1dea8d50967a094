#pragma once

#include <source_location>

#ifndef NDEBUG
#include <atomic>
#include <thread>
#endif

namespace tallyvane::rt {

class BlockingPool;
class Executor;

// Checks, in builds without NDEBUG, that code runs on the thread its comment promises; a call from
// elsewhere names its place on standard error and aborts. With NDEBUG the value is empty and every
// check compiles to nothing, so declare it `[[no_unique_address]]`.
//
//   rt::ThreadChecker mainThread_{executor};     // the executor's thread (the main thread)
//   rt::ThreadChecker onStore_{*serial};         // a pool's threads (a store's serial executor)
//   rt::ThreadChecker sameThread_;               // whichever thread checks first
//
//   void TimerController::willSleep() {
//     mainThread_.check();
//     ...
//
// Put the check at the entry of what the rule guards; private helpers called from there need none.
class ThreadChecker {
 public:
#ifndef NDEBUG
  // Binds to the first thread that checks.
  ThreadChecker() = default;
  // Binds to the executor's thread; the executor outlives the checker.
  explicit ThreadChecker(const Executor& executor) : executor_(&executor) {}
  // Binds to the pool's threads; the pool outlives the checker.
  explicit ThreadChecker(const BlockingPool& pool) : pool_(&pool) {}
  ThreadChecker(const ThreadChecker& other);
  ThreadChecker& operator=(const ThreadChecker& other);

  // Whether the calling thread is the one this checker stands for (binding it when unbound).
  bool calledOnValidThread() const;
  // Aborts, naming `where`, unless calledOnValidThread().
  void check(std::source_location where = std::source_location::current()) const;

 private:
  const Executor* executor_ = nullptr;
  const BlockingPool* pool_ = nullptr;
  mutable std::atomic<std::thread::id> thread_{};
#else
  ThreadChecker() = default;
  explicit ThreadChecker(const Executor&) {}
  explicit ThreadChecker(const BlockingPool&) {}

  bool calledOnValidThread() const {
    return true;
  }
  void check(std::source_location = std::source_location::current()) const {}
#endif
};

#ifndef NDEBUG
namespace detail {
// Names the broken rule at `where` on standard error and aborts.
[[noreturn]] void threadRuleBroken(const char* rule, std::source_location where);
}  // namespace detail
#endif

}  // namespace tallyvane::rt
