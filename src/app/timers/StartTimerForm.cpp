#include "app/timers/StartTimerForm.h"

#include <algorithm>
#include <utility>

namespace tallyvane {
namespace {

constexpr const char* noProjectsPrefix = "You have no active projects";

// The id of the entry whose id equals `preferred`, else of the first entry, else empty.
template <class Choice>
std::string choose(const std::vector<Choice>& list, const std::optional<std::string>& preferred) {
  if (list.empty()) {
    return {};
  }
  if (preferred) {
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const Choice& choice) { return choice.id == *preferred; });
    if (found != list.end()) {
      return found->id;
    }
  }
  return list.front().id;
}

template <class Choice>
const Choice* find(const std::vector<Choice>& list, const std::string& id) {
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const Choice& choice) { return choice.id == id; });
  return found == list.end() ? nullptr : &*found;
}

}  // namespace

const ClientChoice* StartTimerForm::client() const {
  return find(clients, clientID);
}

const ProjectChoice* StartTimerForm::project() const {
  return find(projects, projectID);
}

bool StartTimerForm::billableSelection() const {
  const ProjectChoice* chosen = project();
  if (chosen != nullptr && !chosen->recordsBillableTime()) {
    return false;
  }
  return billable;
}

bool StartTimerForm::billableEnabled() const {
  const ProjectChoice* chosen = project();
  return chosen != nullptr && chosen->recordsBillableTime();
}

std::string StartTimerForm::billableHelp() const {
  const ProjectChoice* chosen = project();
  if (chosen != nullptr && !chosen->recordsBillableTime()) {
    return "This project doesn\u2019t record billable time.";
  }
  return {};
}

std::optional<std::string> StartTimerForm::clientPlaceholder() const {
  if (!clients.empty()) {
    return std::nullopt;
  }
  return loadingClients ? "Loading\u2026" : "No clients";
}

std::optional<std::string> StartTimerForm::projectPlaceholder() const {
  if (!projects.empty()) {
    return std::nullopt;
  }
  return loadingProjects || loadingClients ? "Loading\u2026" : "No projects";
}

bool StartTimerForm::canStart(bool busy) const {
  return project() != nullptr && client() != nullptr && !starting && !busy;
}

std::string StartTimerForm::startTitle() const {
  return starting ? "Starting\u2026" : "Start Timer";
}

StartTimerForm::Notice StartTimerForm::notice(const std::optional<TimerWorkspace>& elsewhere,
                                              const std::optional<std::string>& currentWorkspace,
                                              bool timerRuns) const {
  if (error) {
    return {Notice::Kind::error, *error};
  }
  if (elsewhere) {
    return {Notice::Kind::elsewhere, elsewhereNotice(*elsewhere, currentWorkspace)};
  }
  if (timerRuns) {
    return {Notice::Kind::replaces, "Starting replaces your running timer."};
  }
  return {};
}

std::string StartTimerForm::elsewhereNotice(const TimerWorkspace& elsewhere,
                                            const std::optional<std::string>& currentWorkspace) {
  if (currentWorkspace) {
    return "Starts in " + *currentWorkspace + " and stops your timer in " + elsewhere.name + ".";
  }
  return "Starting stops your timer in " + elsewhere.name + ".";
}

std::optional<std::string> StartTimerForm::currentWorkspaceName(
    const std::vector<TallyvaneWorkspaceChoice>& workspaces, const std::optional<std::string>& workspaceID) {
  if (!workspaceID) {
    return std::nullopt;
  }
  const auto found =
      std::find_if(workspaces.begin(), workspaces.end(),
                   [&](const TallyvaneWorkspaceChoice& workspace) { return workspace.id == *workspaceID; });
  if (found == workspaces.end()) {
    return std::nullopt;
  }
  return found->name;
}

std::optional<std::string> StartTimerForm::preferredClient(const std::optional<RunningTimer>& timer,
                                                           const std::vector<RecentTimer>& recent) {
  if (timer) {
    return timer->clientId;
  }
  if (!recent.empty()) {
    return recent.front().clientId;
  }
  return std::nullopt;
}

std::optional<std::string> StartTimerForm::preferredProject(const std::optional<RunningTimer>& timer,
                                                            const std::vector<RecentTimer>& recent) {
  if (timer) {
    return timer->projectId;
  }
  if (!recent.empty()) {
    return recent.front().projectId;
  }
  return std::nullopt;
}

void StartTimerForm::applyClients(std::vector<ClientChoice> list,
                                  const std::optional<std::string>& preferred) {
  clients = std::move(list);
  clientID = choose(clients, preferred);
  if (clients.empty()) {
    error = "Add a client and project in Tallyvane to start timers.";
  } else {
    error.reset();
  }
  loadingClients = false;
}

void StartTimerForm::failClients() {
  error = "Couldn\u2019t load your clients. Check your connection and try again.";
  loadingClients = false;
}

void StartTimerForm::clearProjects() {
  projects.clear();
  projectID.clear();
  loadingProjects = false;
}

void StartTimerForm::applyProjects(const std::string& requested, std::vector<ProjectChoice> list,
                                   const std::optional<std::string>& preferred) {
  loadingProjects = false;
  if (clientID != requested) {
    return;
  }
  projects = std::move(list);
  projectID = choose(projects, preferred);
  const ClientChoice* chosen = client();
  if (projects.empty() && chosen != nullptr) {
    error = "You have no active projects for " + chosen->name + ".";
  } else if (error && error->starts_with(noProjectsPrefix)) {
    error.reset();
  }
}

void StartTimerForm::failProjects(const std::string& requested) {
  loadingProjects = false;
  if (clientID != requested) {
    return;
  }
  projects.clear();
  projectID.clear();
  error = "Couldn\u2019t load projects. Check your connection and try again.";
}

std::optional<StartTimerForm::StartRequest> StartTimerForm::beginStart() {
  const ProjectChoice* chosenProject = project();
  const ClientChoice* chosenClient = client();
  if (chosenProject == nullptr || chosenClient == nullptr || starting) {
    return std::nullopt;
  }
  starting = true;
  error.reset();
  return StartRequest{chosenProject->id,
                      chosenProject->name,
                      chosenClient->id,
                      chosenClient->name,
                      chosenProject->recordsBillableTime() && billable,
                      note};
}

void StartTimerForm::finishStart(const std::optional<std::string>& failure) {
  starting = false;
  if (failure) {
    error = *failure;
  }
}

}  // namespace tallyvane
