#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/runtime/Channel.h"
#include "app/runtime/Task.h"

namespace tallyvane::testing {

// An answer a test holds back and gives later, to stage what happens while a call is under way:
//
//   auto held = std::make_shared<HeldAnswer<int>>();
//   rt::Task<int> call = HeldAnswer<int>::wait(held);   // what a fake returns
//   ...
//   held->answer(42);            // or held->fail(std::make_exception_ptr(SomeError()))
//   executor.runUntilIdle();     // the waiting task resumes on its executor
//
// The waiting task throws Cancelled when it is stopped first, exactly as a real call would.
template <class T>
class HeldAnswer {
 public:
  static rt::Task<T> wait(std::shared_ptr<HeldAnswer> held) {
    std::optional<T> value = co_await held->channel_.next();
    if (!value) {
      throw std::logic_error("a held answer ended without a value");
    }
    co_return std::move(*value);
  }

  void answer(T value) { channel_.writer().push(std::move(value)); }
  void fail(std::exception_ptr error) { channel_.writer().close(std::move(error)); }

 private:
  rt::Channel<T> channel_;
};

}  // namespace tallyvane::testing
