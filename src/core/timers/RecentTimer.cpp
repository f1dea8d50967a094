#include "timers/RecentTimer.h"

#include <set>

#include "foundation/Text.h"
#include "timers/TimerText.h"

namespace tallyvane {

std::string RecentTimer::title() const {
  return TimerText::title(note, projectName);
}

std::string RecentTimer::menuTitle() const {
  const std::string text = title();
  if (!Text::canonicallyEqual(text, projectName)) {
    return TimerText::menuItem(text, 40) + " \u00B7 " + TimerText::menuItem(projectName, 24);
  }
  return TimerText::menuItem(projectName + " \u00B7 " + clientName, 60);
}

bool RecentTimer::matches(const RunningTimer& timer) const {
  return Text::lowercased(projectId) == Text::lowercased(timer.projectId) &&
         Text::canonicallyEqual(title(), timer.title()) && billable == timer.billable;
}

std::vector<RecentTimer> RecentTimer::distinct(const std::vector<TimerEntry>& entries, std::size_t limit) {
  std::vector<RecentTimer> result;
  std::set<std::string> keys;
  for (const TimerEntry& entry : entries) {
    if (result.size() >= limit) {
      break;
    }
    if (entry.status != "completed" || entry.projectId.empty()) {
      continue;
    }
    // Canonically equivalent titles are one title, so the key is held in its NFC form.
    std::string key = entry.projectId;
    key.push_back('\0');
    key += TimerText::title(entry.note, entry.projectName);
    key.push_back('\0');
    key += entry.billable ? "true" : "false";
    key = Text::nfc(key);
    if (!keys.insert(std::move(key)).second) {
      continue;
    }
    result.push_back({entry.id, entry.clientId, entry.projectId, entry.projectName, entry.clientName,
                      entry.billable, entry.note});
  }
  return result;
}

}  // namespace tallyvane
