#include "support/app/ManualPool.h"

namespace tallyvane::testing {

void ManualPool::submit(Job job) {
  const std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
}

bool ManualPool::runNext() {
  Job job;
  {
    const std::lock_guard lock(mutex_);
    if (jobs_.empty())
      return false;
    job = std::move(jobs_.front());
    jobs_.pop_front();
  }
  // The job runs as the pool's own, so checks bound to the pool pass inside it.
  const Running running(*this);
  job();
  return true;
}

std::size_t ManualPool::runAll() {
  std::size_t ran = 0;
  while (runNext())
    ++ran;
  return ran;
}

std::size_t ManualPool::queued() const {
  const std::lock_guard lock(mutex_);
  return jobs_.size();
}

}  // namespace tallyvane::testing
