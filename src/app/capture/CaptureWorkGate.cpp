#include "app/capture/CaptureWorkGate.h"

namespace tallyvane {

CaptureWorkGate::Pass::~Pass() {
  if (gate_ != nullptr) {
    gate_->leave();
  }
}

CaptureWorkGate::Pass CaptureWorkGate::enter() {
  std::lock_guard lock(mutex_);
  if (closed_) {
    return Pass(nullptr);
  }
  ++inside_;
  return Pass(this);
}

void CaptureWorkGate::leave() {
  std::lock_guard lock(mutex_);
  if (--inside_ == 0) {
    idle_.notify_all();
  }
}

void CaptureWorkGate::close() {
  std::unique_lock lock(mutex_);
  closed_ = true;
  idle_.wait(lock, [this] { return inside_ == 0; });
}

}  // namespace tallyvane
