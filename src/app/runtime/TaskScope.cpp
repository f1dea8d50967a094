#include "app/runtime/TaskScope.h"

#include <algorithm>

#include "app/runtime/Executor.h"
#include "foundation/Cancelled.h"

namespace tallyvane::rt {

namespace detail {

void ResumeSlot::resume() {
  if (auto waiting = std::exchange(handle, {}))
    resumeRoot(root, waiting);
}

std::shared_ptr<ResumeSlot> makeSlot(const TaskContext& context, std::coroutine_handle<> handle) {
  auto slot = std::make_shared<ResumeSlot>();
  slot->root = context.root->shared_from_this();
  slot->handle = handle;
  return slot;
}

void postResume(Executor& executor, std::shared_ptr<ResumeSlot> slot) {
  executor.post([slot = std::move(slot)] { slot->resume(); });
}

void WakeOnStop::operator()() noexcept {
  postResume(*executor, slot);
}

void CancellationCheck::await_resume() const {
  if (context->stop.stop_requested())
    throw Cancelled();
}

void RootPromise::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const Cancelled&) {
    // Cancellation is how a stopped task ends; it is nobody's error.
  } catch (...) {
    context_.root->error = std::current_exception();
  }
}

namespace {

// Destroys the task's frame and tells whoever waits for it.
void end(const std::shared_ptr<RootState>& root) {
  if (root->ended)
    return;
  root->ended = true;
  if (auto frame = std::exchange(root->frame, {}))
    frame.destroy();
  for (auto& waiter : std::exchange(root->waiters, {}))
    postResume(*root->executor, waiter);
}

}  // namespace

void resumeRoot(const std::shared_ptr<RootState>& root, std::coroutine_handle<> handle) {
  if (!root->frame)
    return;
  ++root->running;
  handle.resume();
  if (--root->running > 0)
    return;
  if (!root->frame.done() && !root->orphaned)
    return;
  TaskScope* scope = std::exchange(root->scope, nullptr);
  end(root);
  if (scope == nullptr)
    return;
  scope->forget(root.get());
  if (root->error)
    scope->reportError(root->error);
}

FinishedAwaiter::~FinishedAwaiter() {
  if (slot_)
    slot_->handle = {};
}

bool FinishedAwaiter::suspend(const TaskContext& context, std::coroutine_handle<> handle) {
  if (abandoned(context))
    return true;
  slot_ = makeSlot(context, handle);
  target_->waiters.push_back(slot_);
  return true;
}

}  // namespace detail

void TaskHandle::cancel() const {
  if (root_)
    root_->stop.request_stop();
}

bool TaskHandle::done() const noexcept {
  return root_ == nullptr || root_->ended;
}

std::exception_ptr TaskHandle::error() const noexcept {
  return root_ ? root_->error : nullptr;
}

TaskScope::TaskScope(Executor& executor) : executor_(&executor) {}

TaskScope::~TaskScope() {
  // Tasks destroyed here may run destructors that spawn again; keep going until none is left.
  while (!roots_.empty()) {
    auto roots = std::exchange(roots_, {});
    for (auto& root : roots) {
      root->scope = nullptr;
      root->stop.request_stop();
    }
    for (auto& root : roots) {
      if (root->running > 0) {
        root->orphaned = true;  // destroyed by resumeRoot when it next suspends
      } else {
        detail::end(root);
      }
    }
  }
}

TaskHandle TaskScope::adopt(std::coroutine_handle<detail::RootPromise> frame) {
  auto root = std::make_shared<detail::RootState>(*executor_);
  root->frame = frame;
  root->scope = this;
  frame.promise().context_ = TaskContext{executor_, root->stop.get_token(), root.get()};
  roots_.push_back(root);
  executor_->post([root] { detail::resumeRoot(root, root->frame); });
  return TaskHandle(root);
}

void TaskScope::cancelAll() {
  for (auto& root : roots_)
    root->stop.request_stop();
}

void TaskScope::setErrorHandler(std::function<void(std::exception_ptr)> handler) {
  errorHandler_ = std::move(handler);
}

void TaskScope::forget(const detail::RootState* root) {
  std::erase_if(roots_, [root](const auto& candidate) { return candidate.get() == root; });
}

void TaskScope::reportError(std::exception_ptr error) const {
  if (errorHandler_)
    errorHandler_(std::move(error));
}

}  // namespace tallyvane::rt
