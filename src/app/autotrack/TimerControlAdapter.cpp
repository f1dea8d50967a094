#include "app/autotrack/TimerControlAdapter.h"

#include <QObject>

#include <utility>

#include "app/timers/TimerController.h"

namespace tallyvane {

TimerControlAdapter::TimerControlAdapter(TimerController& timers) : timers_(timers) {}

TimerControlAdapter::~TimerControlAdapter() {
  for (const QMetaObject::Connection& connection : connections_)
    QObject::disconnect(connection);
}

void TimerControlAdapter::setWorkspaces(const std::vector<TallyvaneWorkspaceChoice>& workspaces) {
  timers_.setWorkspaces(workspaces);
}

void TimerControlAdapter::connectSession(const TallyvaneSession& session, const std::string& workspaceID) {
  timers_.connectSession(session, workspaceID);
}

void TimerControlAdapter::disconnectSession() {
  timers_.disconnectSession();
}

std::optional<RunningTimer> TimerControlAdapter::timer() const {
  return timers_.timer();
}

Date TimerControlAdapter::clock() const {
  return timers_.clock();
}

std::optional<Date> TimerControlAdapter::timerStart() const {
  return timers_.timerStart();
}

rt::Task<> TimerControlAdapter::refresh(bool everything, bool afterChange) {
  return timers_.refresh(everything, afterChange);
}

void TimerControlAdapter::observe(std::function<void()> timerChanged,
                                  std::function<void(bool otherWorkspace)> availabilityChanged) {
  connections_.push_back(QObject::connect(&timers_, &TimerController::timerChanged, std::move(timerChanged)));
  TimerController* timers = &timers_;
  connections_.push_back(QObject::connect(
      &timers_, &TimerController::availabilityChanged, [timers, changed = std::move(availabilityChanged)] {
        changed(timers->availability() == TimerController::Availability::otherWorkspace);
      }));
}

}  // namespace tallyvane
