#include "evidence/PermissionAccessCheck.h"

#include <map>
#include <utility>
#include <vector>

#include "foundation/Cancelled.h"

namespace tallyvane {

struct PermissionAccessCheck::State {
  bool inFlight = false;
  WaiterId nextWaiter = 1;
  std::map<WaiterId, Resume> waiters;

  // Removes the waiter first, so no path can resume it twice.
  void release(WaiterId waiter, const Outcome& outcome) {
    const auto found = waiters.find(waiter);
    if (found == waiters.end()) {
      return;
    }
    Resume resume = std::move(found->second);
    waiters.erase(found);
    resume(outcome);
  }

  void complete(const Outcome& outcome) {
    inFlight = false;
    std::vector<WaiterId> snapshot;
    snapshot.reserve(waiters.size());
    for (const auto& entry : waiters) {
      snapshot.push_back(entry.first);
    }
    for (const WaiterId waiter : snapshot) {
      release(waiter, outcome);
    }
  }
};

PermissionAccessCheck::PermissionAccessCheck(std::chrono::duration<double> timeout, Start start, Post post)
    : timeout_(timeout),
      start_(std::move(start)),
      post_(std::move(post)),
      state_(std::make_shared<State>()) {}

// A completion that arrives after the check is gone finds no state and does nothing.
PermissionAccessCheck::~PermissionAccessCheck() = default;

std::optional<PermissionAccessCheck::WaiterId> PermissionAccessCheck::enter(Resume resume,
                                                                            bool alreadyCancelled) {
  if (alreadyCancelled) {
    resume(std::make_exception_ptr(Cancelled()));
    return std::nullopt;
  }
  const WaiterId waiter = state_->nextWaiter++;
  state_->waiters.emplace(waiter, std::move(resume));
  if (!state_->inFlight) {
    state_->inFlight = true;
    std::weak_ptr<State> weak = state_;
    Post post = post_;
    start_([weak = std::move(weak), post = std::move(post)](Outcome outcome) {
      post([weak, outcome = std::move(outcome)] {
        if (const auto state = weak.lock()) {
          state->complete(outcome);
        }
      });
    });
  }
  return waiter;
}

void PermissionAccessCheck::timeOut(WaiterId waiter) {
  state_->release(waiter, std::make_exception_ptr(TimedOut()));
}

void PermissionAccessCheck::cancel(WaiterId waiter) {
  state_->release(waiter, std::make_exception_ptr(Cancelled()));
}

bool PermissionAccessCheck::isWaiting(WaiterId waiter) const {
  return state_->waiters.contains(waiter);
}

bool PermissionAccessCheck::inFlight() const {
  return state_->inFlight;
}

std::size_t PermissionAccessCheck::waitingCount() const {
  return state_->waiters.size();
}

}  // namespace tallyvane
