#pragma once

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "activity/ActivitySession.h"
#include "activity/Observation.h"
#include "activity/WorkProject.h"
#include "app/runtime/Task.h"
#include "foundation/Date.h"
#include "store/EpisodeList.h"
#include "store/ObservationList.h"
#include "timers/TimerEntry.h"
#include "timers/TimerEntryInterval.h"

namespace tallyvane {

// What the day calendar reads and asks of the Auto Track controller. The calendar never talks to
// the service or the store itself. Main thread only; the four operations run on the main
// thread's executor and may suspend.
class CalendarSource : public QObject {
  Q_OBJECT

 public:
  // The controller's lists as it publishes them: shared, never copied, never changed.
  using Observations = ObservationList;
  using Episodes = EpisodeList;
  using Projects = std::vector<WorkProject>;

  using QObject::QObject;
  ~CalendarSource() override;

  virtual const Observations& observations() const = 0;
  virtual const Episodes& episodes() const = 0;
  virtual const Projects& projects() const = 0;
  // Rises whenever the observations or the episodes are published again: the day's read model is
  // built again only when it (or the shown day) changes.
  virtual std::int64_t revision() const = 0;
  // "Active" while recording, else the controller's status line.
  virtual std::string status() const = 0;
  // The workspace whose time entries the calendar shows.
  virtual std::optional<std::string> workspace() const = 0;

  // The time entries overlapping `interval`; nothing when they could not be loaded.
  virtual rt::Task<std::optional<std::vector<TimerEntry>>> loadTimers(DateInterval interval) = 0;
  // The mutations name the workspace the calendar showed when the user asked, so a change made
  // for one workspace never lands in another; they throw the failure's error.
  virtual rt::Task<TimerEntry> saveTimer(TimerEntry entry, TimerEntryInterval interval,
                                         std::optional<std::string> workspace) = 0;
  virtual rt::Task<> deleteTimer(TimerEntry entry, std::optional<std::string> workspace) = 0;
  virtual rt::Task<> deleteActivity(ActivitySession session, std::optional<std::string> workspace) = 0;

 Q_SIGNALS:
  // The observations, episodes, projects or the revision changed.
  void dataChanged();
  void statusChanged();
  void workspaceChanged();
};

}  // namespace tallyvane
