#include "support/app/FakeStartTimerSource.h"

#include <utility>

namespace tallyvane::testing {

void FakeStartTimerSource::connectAgain() {
  ++connection_;
  Q_EMIT connectionChanged();
}

void FakeStartTimerSource::setTimer(std::optional<RunningTimer> timer) {
  timer_ = std::move(timer);
  Q_EMIT timerChanged();
}

void FakeStartTimerSource::setRecent(std::vector<RecentTimer> recent) {
  recent_ = std::move(recent);
  Q_EMIT recentChanged();
}

void FakeStartTimerSource::setBusy(bool busy) {
  busy_ = busy;
  Q_EMIT busyChanged();
}

void FakeStartTimerSource::setWorkspaces(std::vector<TallyvaneWorkspaceChoice> workspaces,
                                         std::optional<std::string> workspaceID) {
  workspaces_ = std::move(workspaces);
  workspaceID_ = std::move(workspaceID);
  Q_EMIT workspacesChanged();
}

std::optional<TimerWorkspace> FakeStartTimerSource::timerElsewhere() const {
  if (!timer_) {
    return std::nullopt;
  }
  return timer_->workspace(workspaceID_, workspaces_);
}

rt::Task<std::vector<ClientChoice>> FakeStartTimerSource::clients() {
  auto held = std::make_shared<HeldAnswer<std::vector<ClientChoice>>>();
  clientCalls.push_back({held});
  return HeldAnswer<std::vector<ClientChoice>>::wait(held);
}

rt::Task<std::vector<ProjectChoice>> FakeStartTimerSource::projects(std::string clientID) {
  auto held = std::make_shared<HeldAnswer<std::vector<ProjectChoice>>>();
  projectCalls.push_back({std::move(clientID), held});
  return HeldAnswer<std::vector<ProjectChoice>>::wait(held);
}

rt::Task<std::optional<std::string>> FakeStartTimerSource::start(std::string projectId,
                                                                 std::string projectName,
                                                                 std::string clientId, std::string clientName,
                                                                 bool billable,
                                                                 std::optional<std::string> note) {
  auto held = std::make_shared<HeldAnswer<std::optional<std::string>>>();
  startCalls.push_back({std::move(projectId), std::move(projectName), std::move(clientId),
                        std::move(clientName), billable, std::move(note), held});
  return HeldAnswer<std::optional<std::string>>::wait(held);
}

}  // namespace tallyvane::testing
