#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include "app/runtime/ThreadChecker.h"

namespace tallyvane {

// Where sign-in callbacks go once the controller exists. `completeSignIn` reports its end through
// `done` (on the main thread); the next callback is handed over only after that.
class SignInSink {
 public:
  virtual ~SignInSink() = default;
  virtual void completeSignIn(const std::string& url, std::function<void()> done) = 0;
};

// The sign-in callbacks received and not yet handed to a controller. Callbacks that arrive before
// a controller is attached wait here; once one is attached they are handed over in arrival order,
// one at a time, each exactly once. The queue keeps the newest callbacks: when it is full the
// oldest is dropped, because the user's latest browser attempt is the one that can still succeed.
// Main thread only. Callback texts are never logged.
class SignInAnswerQueue {
 public:
  static constexpr std::size_t capacity = 16;

  explicit SignInAnswerQueue(std::string callbackScheme);
  ~SignInAnswerQueue();
  SignInAnswerQueue(const SignInAnswerQueue&) = delete;
  SignInAnswerQueue& operator=(const SignInAnswerQueue&) = delete;

  // Takes the text of an incoming URL; anything that is not a callback of our scheme is dropped.
  void receive(std::string_view text);

  // The sink must outlive its attachment; `detach` (or another `attach`) ends it. A callback being
  // completed when the sink is detached is not handed over again.
  void attach(SignInSink* sink);
  void detach();

  std::size_t pendingCount() const;

 private:
  // Where every member is called: the thread that calls first (the main thread).
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  struct State;
  void deliver();

  std::string scheme_;
  std::shared_ptr<State> state_;
};

}  // namespace tallyvane
