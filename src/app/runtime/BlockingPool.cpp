#include "app/runtime/BlockingPool.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <pthread.h>

namespace tallyvane::rt {

namespace {
// The pool whose job the calling thread runs, if any.
thread_local const BlockingPool* runningPool = nullptr;
}  // namespace

bool BlockingPool::runsOnCurrentThread() const noexcept {
  return runningPool == this;
}

BlockingPool::Running::Running(const BlockingPool& pool) noexcept : previous_(runningPool) {
  runningPool = &pool;
}

BlockingPool::Running::~Running() {
  runningPool = previous_;
}

ThreadPool::ThreadPool(std::string name, std::size_t threads, int niceness)
    : name_(std::move(name)), niceness_(niceness) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i)
    threads_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_)
    thread.join();
}

void ThreadPool::submit(Job job) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_)
      return;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void ThreadPool::work() {
  const Running running(*this);
  // Thread names show in debuggers and `top -H`; Linux keeps 15 bytes.
  pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
  if (niceness_ > 0) {
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, thread, niceness_);
  }
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_)
        return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace tallyvane::rt
