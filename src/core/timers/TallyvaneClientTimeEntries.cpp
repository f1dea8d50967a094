// Time-entry pages, updates and deletions.
#include <algorithm>
#include <cmath>

#include "activity/TallyvaneAPIError.h"
#include "foundation/Iso8601.h"
#include "foundation/Uuid.h"
#include "timers/TallyvaneClientTimers.h"
#include "timers/TimerEntryPage.h"

namespace tallyvane::TallyvaneClientTimers {
namespace {

constexpr int maximumPages = 10;

// Sends an update or deletion and accepts only a receipt for the same entry in `status`
// (both compared exactly).
void validateEntryMutation(const TallyvaneClient& client, const HttpRequest& request,
                           std::string_view entryID, std::string_view status, std::stop_token stop) {
  const std::string body = client.send(request, stop);
  std::string receiptEntry;
  std::string receiptStatus;
  try {
    const Json receipt = StrictJson::requireObject(StrictJson::parse(body));
    receiptEntry = StrictJson::requiredString(receipt, "entryId");
    receiptStatus = StrictJson::requiredString(receipt, "status");
  } catch (const JsonFormatError&) {
    throw TallyvaneAPIError::invalidResponse();
  }
  if (receiptEntry != entryID || receiptStatus != status) {
    throw TallyvaneAPIError::invalidResponse();
  }
}

// The path of one editable entry; refuses entries that may not change and identifiers that are
// no UUID before the workspace is checked.
std::string entryPath(const TimerEntry& entry, std::string_view workspaceID,
                      const TimerEntryInterval* interval = nullptr) {
  if (!entry.isEditable() || !Uuid::parse(entry.id)) {
    throw TallyvaneAPIError::invalidRequest();
  }
  if (interval &&
      !(std::isfinite(interval->start.secondsSinceReferenceDate()) &&
        std::isfinite(interval->end.secondsSinceReferenceDate()) && interval->end > interval->start)) {
    throw TallyvaneAPIError::invalidRequest();
  }
  return TallyvaneClient::workspacePath("time-entries/" + entry.id, workspaceID);
}

}  // namespace

std::vector<TimerEntry> timeEntries(const TallyvaneClient& client, const DateInterval& interval,
                                    const TallyvaneSession& session, std::string_view workspaceID, Date now,
                                    std::stop_token stop) {
  std::vector<TimerEntry> result;
  std::optional<std::string> cursor;
  for (int page = 0;; ++page) {
    const std::string path = TallyvaneClient::workspacePath("time-entries", workspaceID);
    std::vector<TallyvaneClient::QueryItem> query = {{"limit", "100"}};
    if (cursor) {
      query.push_back({"cursor", *cursor});
    }
    const std::string body = client.send(client.signedInRequest(path, "GET", query, session), stop);
    TimerEntryPage current = TimerEntryPage::decode(body);
    for (const TimerEntry& entry : current.entries) {
      if (entry.status != "voided" && entry.startedAt < interval.end && entry.end(now) > interval.start) {
        result.push_back(entry);
      }
    }
    // A page whose last entry (voided or not) started before the interval reaches back far enough.
    if (!current.nextCursor || current.entries.empty() || current.entries.back().startedAt < interval.start ||
        page == maximumPages - 1) {
      break;
    }
    cursor = std::move(current.nextCursor);
  }
  std::stable_sort(result.begin(), result.end(),
                   [](const TimerEntry& a, const TimerEntry& b) { return a.startedAt < b.startedAt; });
  return result;
}

TimerEntry updateTimeEntry(const TallyvaneClient& client, const TimerEntry& entry,
                           const TimerEntryInterval& interval, const TallyvaneSession& session,
                           std::string_view workspaceID, std::stop_token stop) {
  const std::string path = entryPath(entry, workspaceID, &interval);
  HttpRequest request = client.signedInRequest(path, "PATCH", {}, session);
  const Json patch = {{"startedAt", Iso8601::format(interval.start)},
                      {"endedAt", Iso8601::format(interval.end)},
                      {"reason", "Edited entry from the Mac calendar."}};
  request.body = patch.dump();
  validateEntryMutation(client, request, entry.id, "completed", stop);
  return entry.replacingInterval(interval);
}

void deleteTimeEntry(const TallyvaneClient& client, const TimerEntry& entry, const TallyvaneSession& session,
                     std::string_view workspaceID, std::stop_token stop) {
  const std::string path = entryPath(entry, workspaceID);
  validateEntryMutation(client, client.signedInRequest(path, "DELETE", {}, session), entry.id, "voided",
                        stop);
}

}  // namespace tallyvane::TallyvaneClientTimers
