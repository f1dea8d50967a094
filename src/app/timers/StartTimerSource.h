#pragma once

#include <QObject>

#include <optional>
#include <string>
#include <vector>

#include "app/runtime/Task.h"
#include "service/TallyvaneWorkspaceChoice.h"
#include "timers/ClientChoice.h"
#include "timers/ProjectChoice.h"
#include "timers/RecentTimer.h"
#include "timers/RunningTimer.h"
#include "timers/TimerWorkspace.h"

namespace tallyvane {

// What the start-timer window reads and asks of the timer controller. The controller publishes
// its state through the getters and announces every assignment with the matching signal; the
// three asynchronous calls run on the main thread's executor. Main thread only.
class StartTimerSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~StartTimerSource() override;

  // Counts the controller's connections; every new one is a new number.
  virtual int connection() const = 0;
  // The running timer as last read, in any workspace.
  virtual const std::optional<RunningTimer>& timer() const = 0;
  // The recent timers, most recent first.
  virtual const std::vector<RecentTimer>& recent() const = 0;
  // True while the controller carries out a start or a stop.
  virtual bool busy() const = 0;
  // The user's workspaces and the one the controller is connected with.
  virtual const std::vector<TallyvaneWorkspaceChoice>& workspaces() const = 0;
  virtual const std::optional<std::string>& workspaceID() const = 0;
  // The workspace of a running timer that runs outside the connected one.
  virtual std::optional<TimerWorkspace> timerElsewhere() const = 0;

  // The connected workspace's clients, and one client's projects. Throw when the controller is
  // not connected or the service fails; throw Cancelled when the awaiting task is stopped.
  virtual rt::Task<std::vector<ClientChoice>> clients() = 0;
  virtual rt::Task<std::vector<ProjectChoice>> projects(std::string clientID) = 0;
  // Starts a timer: none when it started, else the user's text of the failure.
  virtual rt::Task<std::optional<std::string>> start(std::string projectId, std::string projectName,
                                                     std::string clientId, std::string clientName,
                                                     bool billable, std::optional<std::string> note) = 0;

 Q_SIGNALS:
  void connectionChanged();
  void timerChanged();
  void recentChanged();
  void busyChanged();
  void workspacesChanged();
};

}  // namespace tallyvane
