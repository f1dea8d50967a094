#include "app/calendar/CalendarLaneText.h"

#include <array>
#include <utility>

#include "activity/TallyvaneAPIError.h"
#include "foundation/LinuxWords.h"

namespace tallyvane::CalendarLaneText {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> serviceSentences = {{
    {"TIME_OVERLAP", "This time overlaps another entry. Review the times and try again."},
    {"FUTURE_INTERVAL", "End cannot be in the future."},
    {"ENTRY_NOT_COMPLETED", "Only completed entries can be edited or deleted."},
    {"ENTRY_NOT_FOUND", "This entry is no longer available. Reload this day."},
    {"ENTRY_CHANGED", "This entry changed elsewhere. Review the latest times and try again."},
}};

std::string_view edgeWord(TimerEntryEditBounds::Edge edge) {
  return edge == TimerEntryEditBounds::Edge::start ? "start" : "end";
}

constexpr std::string_view separator = " \u00B7 ";

}  // namespace

std::string actionMessage(const std::exception_ptr& error) {
  try {
    if (error) {
      std::rethrow_exception(error);
    }
  } catch (const TallyvaneAPIError& failure) {
    if (failure.kind() == TallyvaneAPIError::Kind::http) {
      for (const auto& [code, sentence] : serviceSentences) {
        if (failure.code() == code) {
          return std::string(sentence);
        }
      }
    }
    return failure.userText();
  } catch (...) {
  }
  return "Couldn\u2019t save your change. Try again.";
}

std::string deletionTitle(bool timeEntrySelected) {
  return std::string("Delete ") + (timeEntrySelected ? "time entry" : "activity") + "?";
}

std::string timeEntryDeletionMessage(std::string_view projectName, std::string_view clientName,
                                     std::string_view startText) {
  std::string message(projectName);
  message.append(separator).append(clientName).append("\n").append(startText);
  return message;
}

std::string activityDeletionMessage(std::string_view title, std::string_view timeRange) {
  std::string message(title);
  message.append("\n").append(timeRange).append("\n");
  message.append(
      LinuxWords::sentence("This also deletes the activity from Tallyvane when this Mac next syncs."));
  return message;
}

std::string durationLine(bool running, std::string_view duration) {
  return running ? std::string("Running").append(separator).append(duration) : std::string(duration);
}

std::string blockHelp(std::string_view projectName, std::string_view clientName, std::string_view timeRange,
                      std::string_view duration) {
  std::string help(projectName);
  help.append(separator).append(clientName).append(separator).append(timeRange);
  help.append(separator).append(duration);
  return help;
}

std::string blockAccessibleName(std::string_view projectName, std::string_view clientName,
                                std::string_view timeRange, std::string_view duration, bool running) {
  std::string name("Timer, ");
  name.append(projectName).append(", ").append(clientName).append(", ").append(timeRange);
  name.append(", ").append(duration);
  if (running) {
    name.append(", running");
  }
  return name;
}

std::string handleHelp(TimerEntryEditBounds::Edge edge) {
  return std::string("Drag to adjust ").append(edgeWord(edge)).append(" time");
}

std::string handleAccessibleName(TimerEntryEditBounds::Edge edge, std::string_view projectName) {
  return std::string("Adjust ").append(edgeWord(edge)).append(" time for ").append(projectName);
}

}  // namespace tallyvane::CalendarLaneText
