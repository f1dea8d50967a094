#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/calendar/CalendarSource.h"
#include "support/app/HeldAnswer.h"

namespace tallyvane::testing {

// The calendar's source with every answer held by the test: each call is recorded with its
// arguments and waits until the test answers or fails it. Setting data raises the revision and
// emits what the Auto Track controller emits.
class FakeCalendarSource final : public CalendarSource {
 public:
  struct LoadCall {
    DateInterval interval;
    std::shared_ptr<HeldAnswer<std::optional<std::vector<TimerEntry>>>> held;
  };
  struct SaveCall {
    TimerEntry entry;
    TimerEntryInterval interval;
    std::optional<std::string> workspace;
    std::shared_ptr<HeldAnswer<TimerEntry>> held;
  };
  struct DeleteTimerCall {
    TimerEntry entry;
    std::optional<std::string> workspace;
    std::shared_ptr<HeldAnswer<bool>> held;
  };
  struct DeleteActivityCall {
    ActivitySession session;
    std::optional<std::string> workspace;
    std::shared_ptr<HeldAnswer<bool>> held;
  };

  std::vector<LoadCall> loadCalls;
  std::vector<SaveCall> saveCalls;
  std::vector<DeleteTimerCall> deleteTimerCalls;
  std::vector<DeleteActivityCall> deleteActivityCalls;

  // New lists: the revision rises by one and dataChanged fires.
  void setData(std::vector<Observation> observations, std::vector<ActivityEpisode> episodes);
  // New lists as the Auto Track controller's refresh publishes them: the observations, then the
  // episodes, each raising the revision and emitting dataChanged. Lists of the store (shared
  // records) stand for a store's refresh; `setData` makes every record anew.
  void publish(Observations observations, Episodes episodes);
  // New projects alone: dataChanged fires, the revision stays (as the controller does).
  void setProjects(Projects projects);
  void setStatus(std::string status);
  void setWorkspace(std::optional<std::string> workspace);

  const Observations& observations() const override { return observations_; }
  const Episodes& episodes() const override { return episodes_; }
  const Projects& projects() const override { return projects_; }
  std::int64_t revision() const override { return revision_; }
  std::string status() const override { return status_; }
  std::optional<std::string> workspace() const override { return workspace_; }

  rt::Task<std::optional<std::vector<TimerEntry>>> loadTimers(DateInterval interval) override;
  rt::Task<TimerEntry> saveTimer(TimerEntry entry, TimerEntryInterval interval,
                                 std::optional<std::string> workspace) override;
  rt::Task<> deleteTimer(TimerEntry entry, std::optional<std::string> workspace) override;
  rt::Task<> deleteActivity(ActivitySession session, std::optional<std::string> workspace) override;

 private:
  Observations observations_;
  Episodes episodes_;
  Projects projects_;
  std::int64_t revision_ = 0;
  std::string status_ = "Active";
  std::optional<std::string> workspace_ = "w-1";
};

}  // namespace tallyvane::testing
