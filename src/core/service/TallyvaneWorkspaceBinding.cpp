#include "service/TallyvaneWorkspaceBinding.h"

#include "service/TallyvaneActivity.h"

namespace tallyvane {

TallyvaneConnection TallyvaneWorkspaceBinding::connect(std::stop_token stop) const {
  return TallyvaneActivity::connect(client, session, workspaceID, stop);
}

TallyvaneActivityResult TallyvaneWorkspaceBinding::classify(const Observation& observation,
                                                            std::stop_token stop) const {
  return TallyvaneActivity::classify(client, observation, session, workspaceID, stop);
}

ActivityEpisodeResult TallyvaneWorkspaceBinding::summarize(const ActivitySummaryRequest& request,
                                                           std::stop_token stop) const {
  return TallyvaneActivity::summarize(client, request, session, workspaceID, stop);
}

ActivityEpisodeSyncReceipt TallyvaneWorkspaceBinding::sync(const ActivityEpisodeSyncRequest& request,
                                                           std::stop_token stop) const {
  return TallyvaneActivity::sync(client, request, session, workspaceID, stop);
}

std::int64_t TallyvaneWorkspaceBinding::uploadApplicationIcons(
    const std::vector<ActivityApplicationIcon>& icons, std::stop_token stop) const {
  return TallyvaneActivity::uploadApplicationIcons(client, icons, session, workspaceID, stop);
}

}  // namespace tallyvane
