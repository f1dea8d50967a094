#pragma once

#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/calendar/CalendarChanger.h"
#include "app/calendar/CalendarLane.h"
#include "app/calendar/CalendarLaneFormats.h"
#include "app/calendar/CalendarSource.h"
#include "app/runtime/ManualExecutor.h"
#include "support/app/HeldAnswer.h"
#include "timers/TimerEntry.h"

namespace tallyvane::testing {

// Monday 2026-01-05 in UTC, the day the ManualExecutor's wall clock starts in (at 09:00).
inline constexpr double mondayStart = 1767571200;

inline Date at(double hours, double dayOffset = 0) {
  return Date::fromUnix(mondayStart + dayOffset * 86400 + hours * 3600);
}

inline DateInterval dayOf(double dayOffset) {
  return {at(0, dayOffset), at(24, dayOffset)};
}

inline TimerEntry completed(std::string id, Date start, Date end) {
  TimerEntry entry;
  entry.id = std::move(id);
  entry.projectName = "Website";
  entry.clientName = "Acme";
  entry.color = "#3366CC";
  entry.status = "completed";
  entry.startedAt = start;
  entry.endedAt = end;
  return entry;
}

inline TimerEntry running(std::string id, Date start) {
  TimerEntry entry = completed(std::move(id), start, start);
  entry.status = "active";
  entry.endedAt.reset();
  return entry;
}

// The calendar's source with every time-entry and activity call held until the test gives its
// answer; no activity data, and the workspace "ws-1".
struct HeldCalendarSource final : CalendarSource {
  using List = std::optional<std::vector<TimerEntry>>;

  std::vector<DateInterval> loads;
  std::deque<std::shared_ptr<HeldAnswer<List>>> heldLoads;
  std::vector<TimerEntryInterval> saves;
  std::deque<std::shared_ptr<HeldAnswer<TimerEntry>>> heldSaves;
  std::vector<std::string> deletions;
  std::deque<std::shared_ptr<HeldAnswer<bool>>> heldDeletions;

  static rt::Task<> done(std::shared_ptr<HeldAnswer<bool>> held) { co_await HeldAnswer<bool>::wait(held); }

  const Observations& observations() const override { return observations_; }
  const Episodes& episodes() const override { return episodes_; }
  const Projects& projects() const override { return projects_; }
  std::int64_t revision() const override { return 0; }
  std::string status() const override { return "Active"; }
  std::optional<std::string> workspace() const override { return "ws-1"; }

  rt::Task<List> loadTimers(DateInterval day) override {
    loads.push_back(day);
    heldLoads.push_back(std::make_shared<HeldAnswer<List>>());
    return HeldAnswer<List>::wait(heldLoads.back());
  }
  rt::Task<TimerEntry> saveTimer(TimerEntry, TimerEntryInterval interval,
                                 std::optional<std::string>) override {
    saves.push_back(interval);
    heldSaves.push_back(std::make_shared<HeldAnswer<TimerEntry>>());
    return HeldAnswer<TimerEntry>::wait(heldSaves.back());
  }
  rt::Task<> deleteTimer(TimerEntry entry, std::optional<std::string>) override {
    deletions.push_back(entry.id);
    heldDeletions.push_back(std::make_shared<HeldAnswer<bool>>());
    return done(heldDeletions.back());
  }
  rt::Task<> deleteActivity(ActivitySession session, std::optional<std::string>) override {
    deletions.push_back(session.id().string());
    heldDeletions.push_back(std::make_shared<HeldAnswer<bool>>());
    return done(heldDeletions.back());
  }

  // Answers the oldest held load.
  void answerLoad(List list) { take(heldLoads)->answer(std::move(list)); }
  // The oldest held answer of a kind; a test that expects one where none waits fails.
  template <class Held>
  static std::shared_ptr<Held> take(std::deque<std::shared_ptr<Held>>& queue) {
    if (queue.empty()) {
      ADD_FAILURE() << "no call is waiting for an answer";
      return std::make_shared<Held>();
    }
    auto held = queue.front();
    queue.pop_front();
    return held;
  }

 private:
  Observations observations_;
  Episodes episodes_;
  Projects projects_;
};

// A lane on virtual time over the held source, in UTC, in the workspace "ws-1".
struct LaneFixture {
  rt::ManualExecutor executor;
  HeldCalendarSource service;
  const Calendar utc = Calendar::utc();
  CalendarChanger changer{executor, CalendarState(dayOf(0).start, "ws-1")};
  CalendarLane lane{executor, service, changer, utc};

  // Shows another day as the calendar does: the selection goes and the lane follows the day.
  void show(double dayOffset) {
    changer.change([dayOffset](CalendarState& state) {
      state.day = dayOf(dayOffset).start;
      state.lane.resetSelection();
    });
    lane.follow(dayOf(dayOffset));
    executor.runUntilIdle();
  }
  void update(const std::function<void(CalendarLaneState&)>& change) {
    changer.change([&change](CalendarState& state) { change(state.lane); });
  }
  const CalendarLaneState& state() const { return changer.state().lane; }
};

// Texts of a fixed shape, so tests read without a locale: "30 min", "08:00-08:30".
inline CalendarLaneFormats plainFormats() {
  const auto clock = [](Date date) {
    const auto minutes = static_cast<long long>(std::floor(date.unixSeconds() / 60));
    char text[8];
    std::snprintf(text, sizeof text, "%02lld:%02lld", (minutes / 60) % 24, minutes % 60);
    return std::string(text);
  };
  const auto minutes = [](double seconds) {
    return std::to_string(static_cast<long long>(seconds / 60)) + " min";
  };
  return {minutes, [clock](Date start, Date end) { return clock(start) + "-" + clock(end); }, clock, clock,
          minutes};
}

}  // namespace tallyvane::testing
