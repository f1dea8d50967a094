#pragma once

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Date.h"
#include "service/TallyvaneClient.h"
#include "service/TallyvaneSession.h"
#include "timers/ClientChoice.h"
#include "timers/ProjectChoice.h"
#include "timers/RecentTimer.h"
#include "timers/RunningTimer.h"
#include "timers/TimeChangeStream.h"
#include "timers/TimerEntry.h"
#include "timers/TimerEntryInterval.h"
#include "timers/TodaySummary.h"

// The timer, time-entry, summary and event-stream calls of the Tallyvane service, as functions of
// the client value. Each checks its inputs (TallyvaneAPIError::invalidRequest(), nothing sent),
// sends one request, and checks the answer (TallyvaneAPIError::invalidResponse()); errors of
// `TallyvaneClient::send` and `stream` pass through unchanged. None retries or keeps state.
namespace tallyvane::TallyvaneClientTimers {

// The timer that runs now for the signed-in user in any workspace, always with its workspace id;
// nothing when none runs.
std::optional<RunningTimer> activeTimer(const TallyvaneClient& client, const TallyvaneSession& session,
                                        std::stop_token stop = {});

// Starts a timer on `projectId` (UUID text). The note is trimmed, sent only when not empty, and
// may hold 500 characters. `idempotencyKey` is trimmed and must then hold 1 to 255 characters and
// no control or format character; a repeated start sends the same key. The returned timer is
// placed in `workspaceID` when the answer names no workspace.
RunningTimer startTimer(const TallyvaneClient& client, std::string_view projectId, bool billable,
                        const std::optional<std::string>& note, std::string_view idempotencyKey,
                        const TallyvaneSession& session, std::string_view workspaceID,
                        std::stop_token stop = {});

// Stops the timer `id` (UUID text); the service must confirm that id.
void stopTimer(const TallyvaneClient& client, std::string_view id, std::string_view idempotencyKey,
               const TallyvaneSession& session, std::string_view workspaceID, std::stop_token stop = {});

// At most `limit` distinct timers to start again, newest first, from one page of 40 entries.
std::vector<RecentTimer> recentTimers(const TallyvaneClient& client, std::size_t limit,
                                      const TallyvaneSession& session, std::string_view workspaceID,
                                      std::stop_token stop = {});

// The workspace's clients, and one client's projects, in the service's order; one request each.
std::vector<ClientChoice> clients(const TallyvaneClient& client, const TallyvaneSession& session,
                                  std::string_view workspaceID, std::stop_token stop = {});
std::vector<ProjectChoice> projects(const TallyvaneClient& client, std::string_view clientID,
                                    const TallyvaneSession& session, std::string_view workspaceID,
                                    std::stop_token stop = {});

// Every non-voided entry that overlaps `interval`, by start ascending (ties in the service's
// order). Reads pages of 100 until the cursor ends, a page is empty, a page reaches back before
// the interval, or ten pages were read. A failure on any page fails the whole call.
std::vector<TimerEntry> timeEntries(const TallyvaneClient& client, const DateInterval& interval,
                                    const TallyvaneSession& session, std::string_view workspaceID, Date now,
                                    std::stop_token stop = {});

// Moves a completed entry; returns `entry` with the new interval once the service confirmed it.
TimerEntry updateTimeEntry(const TallyvaneClient& client, const TimerEntry& entry,
                           const TimerEntryInterval& interval, const TallyvaneSession& session,
                           std::string_view workspaceID, std::stop_token stop = {});
// Deletes a completed entry; returns once the service confirmed it voided.
void deleteTimeEntry(const TallyvaneClient& client, const TimerEntry& entry, const TallyvaneSession& session,
                     std::string_view workspaceID, std::stop_token stop = {});

// Today's totals of the workspace; `timeZone` is an IANA zone name.
TodaySummary todaySummary(const TallyvaneClient& client, std::string_view timeZone,
                          const TallyvaneSession& session, std::string_view workspaceID,
                          std::stop_token stop = {});

// The longest wait for data on the event stream, in seconds. The transport applies a request's
// time-out to each wait for data, not to the whole exchange, so the service's keep-alive comments
// hold a quiet stream open for as long as it lasts.
inline constexpr double eventStreamTimeout = 45;

// The request that opens the timer event stream.
HttpRequest timeChangesRequest(const TallyvaneClient& client, const TallyvaneSession& session);

// Opens the timer event stream of the signed-in user; throws what `TallyvaneClient::stream`
// throws when it cannot be opened.
TimeChangeStream timeChanges(const TallyvaneClient& client, const TallyvaneSession& session,
                             std::stop_token stop = {});

}  // namespace tallyvane::TallyvaneClientTimers
