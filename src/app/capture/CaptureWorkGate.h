#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace tallyvane {

// Lets pool jobs use the capture's collaborators (the desktop, the recognizer) only while the
// capture lives. A job enters before it touches them and leaves when done; closing refuses every
// later entry and waits for the jobs inside, so the collaborators can be destroyed right after.
// A job still queued on the pool when the gate closes finds it closed and touches nothing.
class CaptureWorkGate {
 public:
  // Held by a job while it works; empty when the gate was already closed.
  class Pass {
   public:
    explicit Pass(CaptureWorkGate* gate) : gate_(gate) {}
    Pass(Pass&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
    Pass& operator=(Pass&&) = delete;
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    ~Pass();
    explicit operator bool() const { return gate_ != nullptr; }

   private:
    CaptureWorkGate* gate_;
  };

  Pass enter();
  // Refuses new entries and returns once no job is inside.
  void close();

 private:
  void leave();

  std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t inside_ = 0;
  bool closed_ = false;
};

}  // namespace tallyvane
