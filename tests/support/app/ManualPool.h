#pragma once

#include <cstddef>
#include <deque>
#include <mutex>

#include "app/runtime/BlockingPool.h"

namespace tallyvane::testing {

// A pool that runs nothing until the test says so, on the test's own thread: a blocking call can
// be held to stage a race (a result that arrives after its task was cancelled or its owner died).
class ManualPool final : public rt::BlockingPool {
 public:
  void submit(Job job) override;

  // Runs the oldest queued job; false when none is queued.
  bool runNext();
  // Runs queued jobs (also those queued meanwhile) until none is left; gives how many ran.
  std::size_t runAll();
  std::size_t queued() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Job> jobs_;
};

}  // namespace tallyvane::testing
