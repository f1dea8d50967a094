#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "app/runtime/ManualExecutor.h"
#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"

namespace tallyvane::testing {

// Runs tasks on a ManualExecutor for a test, with their outcome kept for inspection:
//
//   TaskRunner runner;                                    // owns a ManualExecutor and a scope
//   auto& result = runner.start([&]() -> rt::Task<int> { co_return co_await fetch(); });
//   runner.executor.runUntilIdle();
//   EXPECT_EQ(result.value, 42);
//
// Errors that end a task are kept in its outcome; none is lost.
struct TaskRunner {
  template <class T>
  struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool ended = false;
    rt::TaskHandle handle;
  };

  rt::ManualExecutor executor;
  rt::TaskScope scope{executor};

  // Spawns `makeTask()` (a callable giving rt::Task<T>); the outcome lives until the runner dies.
  template <class F>
  auto& start(F makeTask) {
    using TaskType = std::invoke_result_t<F&>;
    using Value = decltype(valueOf(std::declval<TaskType*>()));
    auto outcome = std::make_shared<Outcome<Value>>();
    outcomes_.push_back(outcome);
    outcome->handle = scope.spawn([outcome, makeTask = std::move(makeTask)]() mutable -> rt::Task<> {
      try {
        if constexpr (std::is_same_v<TaskType, rt::Task<>>) {
          co_await makeTask();
          outcome->value.emplace(true);
        } else {
          outcome->value.emplace(co_await makeTask());
        }
      } catch (...) {
        outcome->error = std::current_exception();
      }
      outcome->ended = true;
    });
    return *outcome;
  }

 private:
  template <class T>
  static T valueOf(rt::Task<T>*);
  static bool valueOf(rt::Task<void>*);

  std::vector<std::shared_ptr<void>> outcomes_;
};

// True when `error` holds an exception of type E.
template <class E>
bool holds(const std::exception_ptr& error) {
  if (!error)
    return false;
  try {
    std::rethrow_exception(error);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace tallyvane::testing
