#pragma once

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "activity/ActivityApplicationIcon.h"
#include "activity/ActivityEpisode.h"
#include "activity/Observation.h"
#include "evidence/ActivitySummaryRequest.h"
#include "service/ActivityEpisodeSyncReceipt.h"
#include "service/ActivityEpisodeSyncRequest.h"
#include "service/TallyvaneActivityResult.h"
#include "service/TallyvaneClient.h"
#include "service/TallyvaneConnection.h"
#include "service/TallyvaneSession.h"

namespace tallyvane {

// The Auto Track calls of one workspace, under "api/internal/workspaces/<workspaceID>/activity/".
// Each call checks its arguments and the workspace identifier first and sends nothing when they
// fail (TallyvaneAPIError::invalidRequest()), refuses a request body over its limit the same way,
// sends exactly one request, and checks the answer against what was asked: any mismatch is
// TallyvaneAPIError::invalidResponse(). Errors of sending pass on unchanged, as
// TallyvaneClient::send throws them. Nothing is cached or retried here.
namespace TallyvaneActivity {

inline constexpr std::size_t maximumRequestBytes = 65'536;
inline constexpr std::size_t maximumIconRequestBytes = 800'000;
inline constexpr std::size_t applicationBudget = 256;
inline constexpr std::size_t windowTitleBudget = 500;
inline constexpr std::size_t screenTextBudget = 12'000;

// The workspace's activity context ("GET activity/context"): the answer must name this workspace
// (exactly), a non-empty workspace name and a valid project list.
TallyvaneConnection connect(const TallyvaneClient& client, const TallyvaneSession& session,
                            std::string_view workspaceID, std::stop_token stop = {});

// Classifies one observation ("POST activity/classify"). Only its redacted, cut evidence
// (application, window title, screen text) is sent; the answer carries the workspace's projects
// and the AI answer, which is checked against the questions rebuilt here for those projects.
// An observation whose redacted application name is empty cannot be classified.
TallyvaneActivityResult classify(const TallyvaneClient& client, const Observation& observation,
                                 const TallyvaneSession& session, std::string_view workspaceID,
                                 std::stop_token stop = {});

// Summarises one episode ("POST activity/summarize"); the answer must fit the request.
ActivityEpisodeResult summarize(const TallyvaneClient& client, const ActivitySummaryRequest& request,
                                const TallyvaneSession& session, std::string_view workspaceID,
                                std::stop_token stop = {});

// The body `sync` sends for `request`: compact JSON, which must stay within maximumRequestBytes.
std::string syncRequestBody(const ActivityEpisodeSyncRequest& request);

// Sends complete episodes and deletions ("POST activity/sync"). The answer must count exactly the
// episodes and deletions sent; the icons it asks for are filtered to valid identifiers, once each,
// and a missing or malformed list reads as empty.
ActivityEpisodeSyncReceipt sync(const TallyvaneClient& client, const ActivityEpisodeSyncRequest& request,
                                const TallyvaneSession& session, std::string_view workspaceID,
                                std::stop_token stop = {});

// Uploads 1 to 12 application icons ("POST activity/app-icons"); returns how many the service
// saved, between 0 and the number sent.
std::int64_t uploadApplicationIcons(const TallyvaneClient& client,
                                    const std::vector<ActivityApplicationIcon>& icons,
                                    const TallyvaneSession& session, std::string_view workspaceID,
                                    std::stop_token stop = {});

}  // namespace TallyvaneActivity
}  // namespace tallyvane
