#include "timers/TimerEntry.h"

#include "timers/TimerDate.h"

namespace tallyvane {

Date TimerEntry::end(Date now) const {
  return endedAt ? *endedAt : max(startedAt, now);
}

std::optional<TimerEntryInterval> TimerEntry::interval() const {
  if (!endedAt) {
    return std::nullopt;
  }
  return TimerEntryInterval{startedAt, *endedAt};
}

TimerEntry TimerEntry::replacingInterval(const TimerEntryInterval& interval) const {
  TimerEntry copy = *this;
  copy.startedAt = interval.start;
  copy.endedAt = interval.end;
  return copy;
}

TimerEntry TimerEntry::fromJson(const Json& json) {
  using namespace StrictJson;
  requireObject(json);
  TimerEntry entry;
  entry.id = requiredString(json, "id");
  entry.clientId = requiredString(json, "clientId");
  entry.projectId = requiredString(json, "projectId");
  entry.projectName = requiredString(json, "projectName");
  entry.clientName = requiredString(json, "clientName");
  entry.color = requiredString(json, "color");
  entry.status = requiredString(json, "status");
  entry.billable = requiredBool(json, "billable");
  entry.note = optionalString(json, "note");
  entry.startedAt = TimerDate::decode(required(json, "startedAt"));
  entry.endedAt = optional(json, "endedAt", TimerDate::decode);
  return entry;
}

}  // namespace tallyvane
