#include "support/app/FakeCalendarSource.h"

#include <utility>

namespace tallyvane::testing {

void FakeCalendarSource::setData(std::vector<Observation> observations,
                                 std::vector<ActivityEpisode> episodes) {
  observations_ = Observations(std::move(observations));
  episodes_ = Episodes(std::move(episodes));
  ++revision_;
  Q_EMIT dataChanged();
}

void FakeCalendarSource::publish(Observations observations, Episodes episodes) {
  observations_ = std::move(observations);
  ++revision_;
  Q_EMIT dataChanged();
  episodes_ = std::move(episodes);
  ++revision_;
  Q_EMIT dataChanged();
}

void FakeCalendarSource::setProjects(Projects projects) {
  projects_ = std::move(projects);
  Q_EMIT dataChanged();
}

void FakeCalendarSource::setStatus(std::string status) {
  status_ = std::move(status);
  Q_EMIT statusChanged();
}

void FakeCalendarSource::setWorkspace(std::optional<std::string> workspace) {
  workspace_ = std::move(workspace);
  Q_EMIT workspaceChanged();
}

rt::Task<std::optional<std::vector<TimerEntry>>> FakeCalendarSource::loadTimers(DateInterval interval) {
  auto held = std::make_shared<HeldAnswer<std::optional<std::vector<TimerEntry>>>>();
  loadCalls.push_back({interval, held});
  return HeldAnswer<std::optional<std::vector<TimerEntry>>>::wait(held);
}

rt::Task<TimerEntry> FakeCalendarSource::saveTimer(TimerEntry entry, TimerEntryInterval interval,
                                                   std::optional<std::string> workspace) {
  auto held = std::make_shared<HeldAnswer<TimerEntry>>();
  saveCalls.push_back({std::move(entry), interval, std::move(workspace), held});
  return HeldAnswer<TimerEntry>::wait(held);
}

namespace {

rt::Task<> waitDone(std::shared_ptr<HeldAnswer<bool>> held) {
  co_await HeldAnswer<bool>::wait(std::move(held));
}

}  // namespace

rt::Task<> FakeCalendarSource::deleteTimer(TimerEntry entry, std::optional<std::string> workspace) {
  auto held = std::make_shared<HeldAnswer<bool>>();
  deleteTimerCalls.push_back({std::move(entry), std::move(workspace), held});
  return waitDone(held);
}

rt::Task<> FakeCalendarSource::deleteActivity(ActivitySession session, std::optional<std::string> workspace) {
  auto held = std::make_shared<HeldAnswer<bool>>();
  deleteActivityCalls.push_back({std::move(session), std::move(workspace), held});
  return waitDone(held);
}

}  // namespace tallyvane::testing
