#include "app/calendar/TimeEntryInspectorModel.h"

#include <algorithm>
#include <cmath>

namespace tallyvane {

TimeEntryInspectorModel::Mode TimeEntryInspectorModel::mode() const {
  return entry.isEditable() && draft ? Mode::edit : Mode::readOnly;
}

bool TimeEntryInspectorModel::changed() const {
  return draft != entry.interval();
}

std::optional<std::string> TimeEntryInspectorModel::message() const {
  if (error) {
    return error;
  }
  if (changed() && draft) {
    return bounds.validationMessage(*draft);
  }
  return std::nullopt;
}

bool TimeEntryInspectorModel::saveEnabled() const {
  return !busy && changed() && draft && !bounds.validationMessage(*draft);
}

std::optional<TimeEntryInspectorModel::Range> TimeEntryInspectorModel::startRange() const {
  if (!draft) {
    return std::nullopt;
  }
  return Range{bounds.earliestStart,
               max(draft->end - TimerEntryEditBounds::minimumDuration, bounds.earliestStart)};
}

std::optional<TimeEntryInspectorModel::Range> TimeEntryInspectorModel::endRange() const {
  if (!draft) {
    return std::nullopt;
  }
  return Range{min(draft->start + TimerEntryEditBounds::minimumDuration, bounds.latestEnd), bounds.latestEnd};
}

std::optional<double> TimeEntryInspectorModel::length() const {
  if (!draft) {
    return std::nullopt;
  }
  return draft->end - draft->start;
}

std::optional<TimerEntryInterval> TimeEntryInspectorModel::withStart(
    const std::optional<TimerEntryInterval>& draft, Date start) {
  if (!draft) {
    return std::nullopt;
  }
  return TimerEntryInterval{start, draft->end};
}

std::optional<TimerEntryInterval> TimeEntryInspectorModel::withEnd(
    const std::optional<TimerEntryInterval>& draft, Date end) {
  if (!draft) {
    return std::nullopt;
  }
  return TimerEntryInterval{draft->start, end};
}

std::int64_t TimeEntryInspectorModel::milliseconds(Date date) {
  const double value = date.unixSeconds() * 1000;
  // Dates beyond what a picker can show are held at its ends; not-a-number reads as the epoch.
  return std::isfinite(value) ? static_cast<std::int64_t>(std::llround(std::clamp(value, -1e16, 1e16))) : 0;
}

Date TimeEntryInspectorModel::picked(std::int64_t value, Date own) {
  if (value == milliseconds(own)) {
    return own;
  }
  return Date::fromUnix(static_cast<double>(value) / 1000);
}

}  // namespace tallyvane
