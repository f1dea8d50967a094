#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tallyvane {

// A mutex that lets its callers in strictly in the order they arrived (a ticket lock), so the
// operations of a store run in submission order even when several threads submit at once.
// Meets the Lockable requirements of std::lock_guard.
class FifoMutex {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    turn_.wait(guard, [&] { return serving_ == ticket; });
  }

  void unlock() {
    {
      const std::lock_guard guard(mutex_);
      ++serving_;
    }
    turn_.notify_all();
  }

  // Callers that arrived and have not yet been let in and out again (the holder included).
  std::uint64_t queued() {
    const std::lock_guard guard(mutex_);
    return nextTicket_ - serving_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t nextTicket_ = 0;
  std::uint64_t serving_ = 0;
};

}  // namespace tallyvane
