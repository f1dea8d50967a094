#include "app/activity/SwitchNoticeExpiry.h"

#include <utility>

#include "app/runtime/Sleep.h"
#include "foundation/Cancelled.h"

namespace tallyvane {

namespace {

std::optional<Uuid> idOf(const std::optional<WorkspaceSwitchNotice>& notice) {
  if (!notice)
    return std::nullopt;
  return notice->id;
}

}  // namespace

SwitchNoticeExpiry::SwitchNoticeExpiry(rt::Executor& executor, Read read, Clear clear)
    : mainThread_(executor), read_(std::move(read)), clear_(std::move(clear)), tasks_(executor) {
  shownId_ = idOf(read_());
  restart();
}

void SwitchNoticeExpiry::noticeChanged() {
  mainThread_.check();
  const std::optional<Uuid> id = idOf(read_());
  if (id == shownId_)
    return;
  shownId_ = id;
  restart();
}

void SwitchNoticeExpiry::restart() {
  running_.cancel();
  running_ = tasks_.spawn([this]() -> rt::Task<> { co_await run(); });
}

rt::Task<> SwitchNoticeExpiry::run() {
  const std::optional<WorkspaceSwitchNotice> notice = read_();
  if (!notice || notice->failed)
    co_return;
  try {
    co_await rt::sleep(rt::Clock::continuous, shownFor);
  } catch (const Cancelled&) {
    // A stopped wait still compares: the notice it waited for may be the one shown.
  }
  const std::optional<WorkspaceSwitchNotice> shown = read_();
  if (shown && shown->id == notice->id)
    clear_();
}

}  // namespace tallyvane
