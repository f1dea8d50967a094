#pragma once

#include <optional>
#include <string>
#include <vector>

#include "service/TallyvaneWorkspaceChoice.h"
#include "timers/ClientChoice.h"
#include "timers/ProjectChoice.h"
#include "timers/RecentTimer.h"
#include "timers/RunningTimer.h"
#include "timers/TimerWorkspace.h"

namespace tallyvane {

// The state of the start-timer window and every decision the window makes, as plain values:
// what the pickers and the toggle show, what is enabled, which notice the footer shows, and how a
// loaded list or a failure changes the state. The window only copies this onto its widgets.
struct StartTimerForm {
  // What the footer says, the first that applies: an error, a timer running in another workspace,
  // a timer that starting replaces, or nothing.
  struct Notice {
    enum class Kind { none, error, elsewhere, replaces };
    Kind kind = Kind::none;
    std::string text;

    bool operator==(const Notice&) const = default;
  };

  // The start the window hands to the timer controller.
  struct StartRequest {
    std::string projectId;
    std::string projectName;
    std::string clientId;
    std::string clientName;
    bool billable = false;
    std::string note;

    bool operator==(const StartRequest&) const = default;
  };

  std::vector<ClientChoice> clients;
  std::vector<ProjectChoice> projects;
  std::string clientID;   // empty: none chosen
  std::string projectID;  // empty: none chosen
  std::string note;
  bool billable = true;
  bool loadingClients = true;
  bool loadingProjects = false;
  bool starting = false;
  std::optional<std::string> error;

  bool operator==(const StartTimerForm&) const = default;

  // The chosen client and project, looked up by exact id; none when the id names no entry.
  const ClientChoice* client() const;
  const ProjectChoice* project() const;

  // The toggle shows off for a project that records no billable time and the user's choice
  // otherwise, so the choice survives a visit to such a project.
  bool billableSelection() const;
  bool billableEnabled() const;
  std::string billableHelp() const;

  // The single row a picker shows while its list is empty; none while it has entries.
  std::optional<std::string> clientPlaceholder() const;
  std::optional<std::string> projectPlaceholder() const;
  bool clientPickerEnabled() const { return !clients.empty(); }
  bool projectPickerEnabled() const { return !projects.empty(); }

  // The start button (and Return) act only with a client and project chosen, while no start of
  // this window runs and the controller is not busy with another start or stop.
  bool canStart(bool busy) const;
  std::string startTitle() const;

  // `elsewhere` is the workspace of a timer running outside the current one; `currentWorkspace`
  // the name of the current workspace when it is known.
  Notice notice(const std::optional<TimerWorkspace>& elsewhere,
                const std::optional<std::string>& currentWorkspace, bool timerRuns) const;
  static std::string elsewhereNotice(const TimerWorkspace& elsewhere,
                                     const std::optional<std::string>& currentWorkspace);
  // The name of the workspace whose id equals `workspaceID` exactly.
  static std::optional<std::string> currentWorkspaceName(
      const std::vector<TallyvaneWorkspaceChoice>& workspaces, const std::optional<std::string>& workspaceID);

  // The client and project to preselect: the running timer's (wherever it runs), else the most
  // recent timer's.
  static std::optional<std::string> preferredClient(const std::optional<RunningTimer>& timer,
                                                    const std::vector<RecentTimer>& recent);
  static std::optional<std::string> preferredProject(const std::optional<RunningTimer>& timer,
                                                     const std::vector<RecentTimer>& recent);

  // A client list arrived: keep it, choose the preferred client when listed, else the first.
  void applyClients(std::vector<ClientChoice> list, const std::optional<std::string>& preferred);
  // The client list could not be read: the lists and choices stay.
  void failClients();
  // Clears the project list without asking the service (no client chosen).
  void clearProjects();
  // A project list for `requested` arrived; dropped when that client is no longer chosen.
  void applyProjects(const std::string& requested, std::vector<ProjectChoice> list,
                     const std::optional<std::string>& preferred);
  // The project list for `requested` could not be read.
  void failProjects(const std::string& requested);

  // Marks the start as under way and gives what to start; none (and no change) without a client
  // and project, or while a start runs.
  std::optional<StartRequest> beginStart();
  // The start ended: `failure` is the controller's text when it failed.
  void finishStart(const std::optional<std::string>& failure);
};

}  // namespace tallyvane
