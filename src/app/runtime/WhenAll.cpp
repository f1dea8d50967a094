#include "app/runtime/WhenAll.h"

namespace tallyvane::rt::detail {

void LinkState::fail(std::exception_ptr error) noexcept {
  try {
    std::rethrow_exception(error);
  } catch (const Cancelled&) {
    cancelled = true;
  } catch (...) {
    if (!failure)
      failure = std::move(error);
  }
  stop.request_stop();
}

void LinkState::rethrowFailure() const {
  if (failure)
    std::rethrow_exception(failure);
  if (cancelled)
    throw Cancelled();
}

bool LinkBase::start(const TaskContext& context, std::coroutine_handle<> parent,
                     std::vector<DriverFrame*> drivers) {
  link_.remaining = drivers.size();
  linkToParent_ = std::make_unique<std::stop_callback<LinkStopper>>(context.stop, LinkStopper{link_.stop});
  const TaskContext children{context.executor, link_.stop.get_token(), context.root};
  for (DriverFrame* driver : drivers)
    driver->start(children, link_);
  if (link_.remaining == 0)
    return false;
  link_.parent = parent;
  return true;
}

}  // namespace tallyvane::rt::detail
