// Today's summary of a workspace.
#include "timers/TallyvaneClientTimers.h"

namespace tallyvane::TallyvaneClientTimers {

TodaySummary todaySummary(const TallyvaneClient& client, std::string_view timeZone,
                          const TallyvaneSession& session, std::string_view workspaceID,
                          std::stop_token stop) {
  const std::string path = TallyvaneClient::workspacePath("mobile/summary", workspaceID);
  const std::string body =
      client.send(client.signedInRequest(path, "GET", {{"timezone", std::string(timeZone)}}, session), stop);
  return TodaySummary::decode(body);
}

}  // namespace tallyvane::TallyvaneClientTimers
