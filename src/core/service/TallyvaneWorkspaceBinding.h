#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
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

// The client, the signed-in session and the workspace they act in, bound into one value, so that
// a caller hands one thing to the code that calls the service for a workspace. Copied freely and
// safe to use from many threads at once, like the client. Each call is the `TallyvaneActivity`
// call of the same name with these three filled in, and fails as that one does.
struct TallyvaneWorkspaceBinding {
  TallyvaneClient client;
  TallyvaneSession session;
  std::string workspaceID;

  TallyvaneConnection connect(std::stop_token stop = {}) const;
  TallyvaneActivityResult classify(const Observation& observation, std::stop_token stop = {}) const;
  ActivityEpisodeResult summarize(const ActivitySummaryRequest& request, std::stop_token stop = {}) const;
  ActivityEpisodeSyncReceipt sync(const ActivityEpisodeSyncRequest& request, std::stop_token stop = {}) const;
  std::int64_t uploadApplicationIcons(const std::vector<ActivityApplicationIcon>& icons,
                                      std::stop_token stop = {}) const;
};

}  // namespace tallyvane
