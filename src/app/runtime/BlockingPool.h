#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tallyvane::rt {

// Threads that run blocking calls (network, file, OCR) off the executor's thread. Tasks reach a
// pool through runBlocking(); nothing else should submit to it.
class BlockingPool {
 public:
  using Job = std::function<void()>;
  virtual ~BlockingPool() = default;
  // Queues `job`; safe from any thread.
  virtual void submit(Job job) = 0;

  // Whether the calling thread is running a job of this pool (see ThreadChecker).
  bool runsOnCurrentThread() const noexcept;

 protected:
  // Marks the calling thread as this pool's while it lives: a pool thread's whole life, or one job
  // that a pool runs on a thread of someone else's.
  class Running {
   public:
    explicit Running(const BlockingPool& pool) noexcept;
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    const BlockingPool* previous_;
  };
};

// A fixed number of threads taking jobs in submission order. `niceness` > 0 lowers the threads'
// scheduling priority (background work that must not compete with the desktop). Destroying the
// pool drops jobs that have not started and waits for the running ones, so destroy pools after
// the scopes whose tasks use them.
class ThreadPool : public BlockingPool {
 public:
  ThreadPool(std::string name, std::size_t threads, int niceness = 0);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  ~ThreadPool() override;

  void submit(Job job) override;

 private:
  void work();

  std::string name_;
  int niceness_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// One thread, strictly first in, first out: the executor of one ActivityStore, so that store calls
// run one at a time in the order tasks issued them. Several store calls made inside one job run as
// one turn with no other store call in between:
//
//   co_await rt::runBlocking(storeExecutor, [&store, now](std::stop_token) {
//     store.reconcileEpisodes(now, false, calendar);
//     return std::pair(store.observations(), store.episodes());
//   });
class SerialExecutor final : public ThreadPool {
 public:
  explicit SerialExecutor(std::string name) : ThreadPool(std::move(name), 1) {}
};

}  // namespace tallyvane::rt
