#pragma once

#include <mutex>
#include <source_location>

#ifndef NDEBUG
#include <atomic>
#include <thread>

#include "app/runtime/ThreadChecker.h"
#endif

namespace tallyvane::rt {

// A mutex that, in builds without NDEBUG, knows which thread holds it, so that a helper meant to
// run under it can say so: `assertHeld()` aborts, naming its place, when the calling thread does
// not hold the lock. With NDEBUG it is a plain std::mutex and the check compiles to nothing. Lock
// it with std::lock_guard or std::unique_lock.
class CheckedMutex {
 public:
  void lock() {
    mutex_.lock();
#ifndef NDEBUG
    holder_.store(std::this_thread::get_id());
#endif
  }
  bool try_lock() {
    if (!mutex_.try_lock())
      return false;
#ifndef NDEBUG
    holder_.store(std::this_thread::get_id());
#endif
    return true;
  }
  void unlock() {
#ifndef NDEBUG
    holder_.store(std::thread::id());
#endif
    mutex_.unlock();
  }

#ifndef NDEBUG
  void assertHeld(std::source_location where = std::source_location::current()) const {
    if (holder_.load() != std::this_thread::get_id())
      detail::threadRuleBroken("called without holding its lock", where);
  }
#else
  void assertHeld(std::source_location = std::source_location::current()) const {}
#endif

 private:
  std::mutex mutex_;
#ifndef NDEBUG
  std::atomic<std::thread::id> holder_{};
#endif
};

}  // namespace tallyvane::rt
