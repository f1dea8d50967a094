#include "timers/TallyvaneClientTimers.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "activity/TallyvaneAPIError.h"
#include "foundation/Text.h"
#include "foundation/Uuid.h"
#include "timers/TimerEntryPage.h"
#include "timers/TimerText.h"

namespace tallyvane::TallyvaneClientTimers {
namespace {

constexpr std::size_t maximumIdempotencyKeyLength = 255;

bool isUuid(std::string_view text) {
  return Uuid::parse(text).has_value();
}

bool holdsControlCharacter(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    const auto type = u_charType(c);
    if (c < 0 || type == U_CONTROL_CHAR || type == U_FORMAT_CHAR) {
      return true;
    }
  }
  return false;
}

// The request of a start or a stop. The key goes into a header, so a control character (a line
// break among them) would be refused even if the length allowed it.
HttpRequest mutationRequest(const TallyvaneClient& client, std::string_view tail, std::string_view key,
                            const TallyvaneSession& session, std::string_view workspaceID) {
  const std::string trimmedKey = Text::trimmingWhitespaceAndNewlines(key);
  const std::size_t length = Text::characterCount(trimmedKey);
  if (length == 0 || length > maximumIdempotencyKeyLength || holdsControlCharacter(trimmedKey)) {
    throw TallyvaneAPIError::invalidRequest();
  }
  HttpRequest request =
      client.signedInRequest(TallyvaneClient::workspacePath(tail, workspaceID), "POST", {}, session);
  request.headers.push_back({"Idempotency-Key", trimmedKey});
  return request;
}

void validate(const RunningTimer& timer) {
  if (!isUuid(timer.id) || !isUuid(timer.projectId) || timer.projectName.empty() ||
      timer.clientName.empty() || timer.elapsedSeconds < 0 ||
      (timer.workspaceId && !TallyvaneWorkspaceChoice::isIdentifier(*timer.workspaceId))) {
    throw TallyvaneAPIError::invalidResponse();
  }
}

// Decodes a JSON object answer with `decode`; any decoding failure is an invalid response.
template <class Decode>
auto decoded(std::string_view body, Decode decode) {
  try {
    return decode(StrictJson::requireObject(StrictJson::parse(body)));
  } catch (const JsonFormatError&) {
    throw TallyvaneAPIError::invalidResponse();
  }
}

struct TrackingChoices {
  std::vector<ClientChoice> clients;
  std::vector<ProjectChoice> projects;
};

TrackingChoices trackingChoices(const TallyvaneClient& client, const TallyvaneSession& session,
                                std::string_view workspaceID, std::stop_token stop) {
  const std::string path = TallyvaneClient::workspacePath("projects", workspaceID);
  const std::string body = client.send(client.signedInRequest(path, "GET", {}, session), stop);
  return decoded(body, [](const Json& json) {
    return TrackingChoices{
        StrictJson::asArray(StrictJson::required(json, "clients"), ClientChoice::fromJson),
        StrictJson::asArray(StrictJson::required(json, "projects"), ProjectChoice::fromJson)};
  });
}

}  // namespace

std::optional<RunningTimer> activeTimer(const TallyvaneClient& client, const TallyvaneSession& session,
                                        std::stop_token stop) {
  const std::string body =
      client.send(client.signedInRequest("api/internal/timer", "GET", {}, session), stop);
  std::optional<RunningTimer> timer = decoded(body, [](const Json& json) -> std::optional<RunningTimer> {
    if (!json.contains("timer")) {
      throw JsonFormatError("missing timer");
    }
    return StrictJson::optional(json, "timer", RunningTimer::fromJson);
  });
  if (timer) {
    validate(*timer);
    if (!timer->workspaceId) {
      throw TallyvaneAPIError::invalidResponse();
    }
  }
  return timer;
}

RunningTimer startTimer(const TallyvaneClient& client, std::string_view projectId, bool billable,
                        const std::optional<std::string>& note, std::string_view idempotencyKey,
                        const TallyvaneSession& session, std::string_view workspaceID, std::stop_token stop) {
  if (!isUuid(projectId)) {
    throw TallyvaneAPIError::invalidRequest();
  }
  std::string trimmedNote = note ? Text::trimmingWhitespaceAndNewlines(*note) : std::string();
  if (Text::characterCount(trimmedNote) > TimerText::maximumNoteLength) {
    throw TallyvaneAPIError::invalidRequest();
  }
  HttpRequest request = mutationRequest(client, "timers/start", idempotencyKey, session, workspaceID);
  Json start = {{"projectId", std::string(projectId)}, {"billable", billable}};
  if (!trimmedNote.empty()) {
    start["note"] = std::move(trimmedNote);
  }
  request.body = start.dump(-1, ' ', false, Json::error_handler_t::replace);

  const std::string body = client.send(request, stop);
  const RunningTimer timer = decoded(
      body, [](const Json& json) { return RunningTimer::fromJson(StrictJson::required(json, "timer")); });
  if (Text::lowercased(timer.projectId) != Text::lowercased(projectId)) {
    throw TallyvaneAPIError::invalidResponse();
  }
  validate(timer);
  return timer.placed(workspaceID);
}

void stopTimer(const TallyvaneClient& client, std::string_view id, std::string_view idempotencyKey,
               const TallyvaneSession& session, std::string_view workspaceID, std::stop_token stop) {
  if (!isUuid(id)) {
    throw TallyvaneAPIError::invalidRequest();
  }
  const std::string tail = "timers/" + Text::lowercased(id) + "/stop";
  const std::string body =
      client.send(mutationRequest(client, tail, idempotencyKey, session, workspaceID), stop);
  const std::string stopped =
      decoded(body, [](const Json& json) { return StrictJson::requiredString(json, "stoppedTimerId"); });
  if (Text::lowercased(stopped) != Text::lowercased(id)) {
    throw TallyvaneAPIError::invalidResponse();
  }
}

std::vector<RecentTimer> recentTimers(const TallyvaneClient& client, std::size_t limit,
                                      const TallyvaneSession& session, std::string_view workspaceID,
                                      std::stop_token stop) {
  const std::string path = TallyvaneClient::workspacePath("time-entries", workspaceID);
  const std::string body = client.send(client.signedInRequest(path, "GET", {{"limit", "40"}}, session), stop);
  return RecentTimer::distinct(TimerEntryPage::decode(body).entries, limit);
}

std::vector<ClientChoice> clients(const TallyvaneClient& client, const TallyvaneSession& session,
                                  std::string_view workspaceID, std::stop_token stop) {
  return trackingChoices(client, session, workspaceID, stop).clients;
}

std::vector<ProjectChoice> projects(const TallyvaneClient& client, std::string_view clientID,
                                    const TallyvaneSession& session, std::string_view workspaceID,
                                    std::stop_token stop) {
  if (!isUuid(clientID)) {
    throw TallyvaneAPIError::invalidRequest();
  }
  const std::string wanted = Text::lowercased(clientID);
  std::vector<ProjectChoice> result;
  for (ProjectChoice& project : trackingChoices(client, session, workspaceID, stop).projects) {
    if (Text::lowercased(project.clientId) == wanted) {
      result.push_back(std::move(project));
    }
  }
  return result;
}

}  // namespace tallyvane::TallyvaneClientTimers
