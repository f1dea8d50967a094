#pragma once

#include <concepts>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "app/runtime/BlockingPool.h"
#include "app/runtime/RunBlocking.h"
#include "app/runtime/Task.h"
#include "app/runtime/ThreadChecker.h"

namespace tallyvane::rt {

// One store with the serial executor that runs every call on it, one at a time and in the order
// tasks made them. A small value: copies share the store and the executor, and a task that keeps a
// copy keeps both alive.
//
//   auto read = [](ActivityStore& store) { return store.observations(); };
//   ObservationList observations = co_await store_.call(std::move(read));
//
// Several store operations in one call run as one turn, with no other call in between. Name the
// callable before the co_await (see runBlocking). A stopped task resumes with Cancelled at once;
// a call that already started finishes on the executor and its result is dropped.
template <class Store>
class StoreHandle {
 public:
  StoreHandle() = default;
  StoreHandle(std::shared_ptr<Store> store, std::shared_ptr<BlockingPool> serial)
      : store_(std::move(store)), serial_(std::move(serial)) {}

  explicit operator bool() const noexcept { return store_ != nullptr; }
  // The store itself, for its identity and for calls that must not wait (tests, tools).
  const std::shared_ptr<Store>& store() const noexcept { return store_; }

  // Runs `call(store)` on the serial executor and gives back what it returns or throws.
  template <class F>
  requires std::invocable<F&, Store&> Task<std::invoke_result_t<F&, Store&>> call(F call)
  const {
    auto job = runBlocking(*serial_, [store = store_, call = std::move(call),
                                      onSerial = ThreadChecker(*serial_)](std::stop_token) mutable {
      onSerial.check();
      return call(*store);
    });
    co_return co_await std::move(job);
  }

  // Queues `call(store)` without waiting for it: work that must reach the store even when the task
  // that asked for it is gone. A failure is dropped.
  template <class F>
  requires std::invocable<F&, Store&>
  void post(F call) const {
    serial_->submit([store = store_, call = std::move(call), onSerial = ThreadChecker(*serial_)]() mutable {
      onSerial.check();
      try {
        call(*store);
      } catch (...) {
      }
    });
  }

  // The same store.
  bool operator==(const StoreHandle& other) const noexcept { return store_ == other.store_; }

 private:
  std::shared_ptr<Store> store_;
  std::shared_ptr<BlockingPool> serial_;
};

}  // namespace tallyvane::rt
