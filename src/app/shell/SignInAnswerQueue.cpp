#include "app/shell/SignInAnswerQueue.h"

#include <utility>

#include "app/shell/CallbackUrl.h"

namespace tallyvane {

struct SignInAnswerQueue::State {
  std::deque<std::string> answers;
  SignInSink* sink = nullptr;
  bool busy = false;  // a callback is with the sink and has not reported its end
};

SignInAnswerQueue::SignInAnswerQueue(std::string callbackScheme)
    : scheme_(std::move(callbackScheme)), state_(std::make_shared<State>()) {}

SignInAnswerQueue::~SignInAnswerQueue() = default;

void SignInAnswerQueue::receive(std::string_view text) {
  mainThread_.check();
  auto url = CallbackUrl::accept(text, scheme_);
  if (!url)
    return;
  if (state_->answers.size() >= capacity)
    state_->answers.pop_front();
  state_->answers.push_back(std::move(*url));
  deliver();
}

void SignInAnswerQueue::attach(SignInSink* sink) {
  mainThread_.check();
  if (sink != state_->sink) {
    state_->sink = sink;
    state_->busy = false;  // a completion still running belongs to the previous sink
  }
  deliver();
}

void SignInAnswerQueue::detach() {
  mainThread_.check();
  state_->sink = nullptr;
  state_->busy = false;
}

std::size_t SignInAnswerQueue::pendingCount() const {
  mainThread_.check();
  return state_->answers.size();
}

void SignInAnswerQueue::deliver() {
  // A loop rather than recursion, so a sink that reports its end at once does not grow the stack.
  auto state = state_;
  while (state->sink != nullptr && !state->busy && !state->answers.empty()) {
    std::string url = std::move(state->answers.front());
    state->answers.pop_front();
    state->busy = true;
    SignInSink* sink = state->sink;
    bool finishedInline = false;
    bool* inlineFlag = &finishedInline;
    auto token = std::make_shared<bool*>(inlineFlag);
    std::weak_ptr<State> weak = state;
    sink->completeSignIn(url, [weak, sink, token, this] {
      auto s = weak.lock();
      if (!s || s->sink != sink || !s->busy)
        return;
      s->busy = false;
      if (*token != nullptr) {
        **token = true;  // still inside completeSignIn: the loop goes on
        return;
      }
      deliver();
    });
    *token = nullptr;
    if (!finishedInline)
      return;
  }
}

}  // namespace tallyvane
