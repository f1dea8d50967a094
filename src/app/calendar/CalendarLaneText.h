#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "timers/TimerEntryEditBounds.h"

namespace tallyvane::CalendarLaneText {

// The sentences of the timer lane, its handles and the deletion alert. Formatted times and
// durations come in as text, so every sentence here is the same in every locale's arrangement.

// The sentence for a failed save or deletion: the service's error code decides (exact texts, the
// HTTP status is not consulted); another service error gives its own sentence; anything else,
// a cancellation included, the general one.
std::string actionMessage(const std::exception_ptr& error);

// The lane header's help while the day's entries could not be loaded.
inline constexpr std::string_view unavailableHelp =
    "Timers couldn't load. If this continues, sign in to Tallyvane again.";

// "Delete time entry?" or "Delete activity?".
std::string deletionTitle(bool timeEntrySelected);
// The alert's message for a time entry: "Project · Client" and its start on the next line.
std::string timeEntryDeletionMessage(std::string_view projectName, std::string_view clientName,
                                     std::string_view startText);
// The alert's message for an activity block: its title, its time range and the sync sentence.
std::string activityDeletionMessage(std::string_view title, std::string_view timeRange);

// The duration row of a block: "Running · 12 min" for a running entry, the duration alone else.
std::string durationLine(bool running, std::string_view duration);
// A block's tooltip: project, client, time range and duration, joined with " · ".
std::string blockHelp(std::string_view projectName, std::string_view clientName, std::string_view timeRange,
                      std::string_view duration);
// A block's accessible name: "Timer, project, client, range, duration" and ", running".
std::string blockAccessibleName(std::string_view projectName, std::string_view clientName,
                                std::string_view timeRange, std::string_view duration, bool running);

// "Drag to adjust start time".
std::string handleHelp(TimerEntryEditBounds::Edge edge);
// "Adjust end time for Project".
std::string handleAccessibleName(TimerEntryEditBounds::Edge edge, std::string_view projectName);

}  // namespace tallyvane::CalendarLaneText
