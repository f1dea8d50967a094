#include "ExampleController.h"

#include "app/runtime/RunBlocking.h"
#include "app/runtime/Sleep.h"
#include "foundation/Cancelled.h"

namespace tallyvane::testing {

using namespace std::chrono_literals;

ExampleController::ExampleController(rt::Executor& executor, rt::Pools pools,
                                     std::function<int(std::stop_token)> readCount)
    : pools_(std::move(pools)), readCount_(std::move(readCount)), tasks_(executor) {}

void ExampleController::refresh() {
  if (!refreshing_.done())
    return;
  refreshing_ = tasks_.spawn([this]() -> rt::Task<> { co_await refreshOnce(); });
}

void ExampleController::reset() {
  ++epoch_;
  refreshing_.cancel();
  refreshing_ = {};
  count_ = 0;
  Q_EMIT countChanged();
}

void ExampleController::startPolling() {
  tasks_.spawn([this]() -> rt::Task<> {
    for (;;) {
      co_await refreshOnce();
      co_await rt::sleep(rt::Clock::continuous, 15s);
    }
  });
}

rt::Task<> ExampleController::refreshOnce() {
  const int epoch = epoch_;
  const int value = co_await rt::runBlocking(*pools_.network, readCount_);
  if (epoch != epoch_)
    co_return;  // the owner moved on while we waited
  count_ = value;
  Q_EMIT countChanged();
}

}  // namespace tallyvane::testing
