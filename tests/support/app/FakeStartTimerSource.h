#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/timers/StartTimerSource.h"
#include "support/app/HeldAnswer.h"

namespace tallyvane::testing {

// The start-timer window's source with every answer held by the test: each call is recorded with
// its arguments and waits until the test answers or fails it. State changes emit the signals a
// timer controller emits.
class FakeStartTimerSource final : public StartTimerSource {
 public:
  struct ClientsCall {
    std::shared_ptr<HeldAnswer<std::vector<ClientChoice>>> held;
  };
  struct ProjectsCall {
    std::string clientID;
    std::shared_ptr<HeldAnswer<std::vector<ProjectChoice>>> held;
  };
  struct StartCall {
    std::string projectId;
    std::string projectName;
    std::string clientId;
    std::string clientName;
    bool billable = false;
    std::optional<std::string> note;
    std::shared_ptr<HeldAnswer<std::optional<std::string>>> held;
  };

  std::vector<ClientsCall> clientCalls;
  std::vector<ProjectsCall> projectCalls;
  std::vector<StartCall> startCalls;

  // A new connection: the number moves on and connectionChanged fires.
  void connectAgain();
  void setTimer(std::optional<RunningTimer> timer);
  void setRecent(std::vector<RecentTimer> recent);
  void setBusy(bool busy);
  void setWorkspaces(std::vector<TallyvaneWorkspaceChoice> workspaces,
                     std::optional<std::string> workspaceID);

  int connection() const override { return connection_; }
  const std::optional<RunningTimer>& timer() const override { return timer_; }
  const std::vector<RecentTimer>& recent() const override { return recent_; }
  bool busy() const override { return busy_; }
  const std::vector<TallyvaneWorkspaceChoice>& workspaces() const override { return workspaces_; }
  const std::optional<std::string>& workspaceID() const override { return workspaceID_; }
  std::optional<TimerWorkspace> timerElsewhere() const override;

  rt::Task<std::vector<ClientChoice>> clients() override;
  rt::Task<std::vector<ProjectChoice>> projects(std::string clientID) override;
  rt::Task<std::optional<std::string>> start(std::string projectId, std::string projectName,
                                             std::string clientId, std::string clientName, bool billable,
                                             std::optional<std::string> note) override;

 private:
  int connection_ = 1;
  std::optional<RunningTimer> timer_;
  std::vector<RecentTimer> recent_;
  bool busy_ = false;
  std::vector<TallyvaneWorkspaceChoice> workspaces_;
  std::optional<std::string> workspaceID_;
};

}  // namespace tallyvane::testing
