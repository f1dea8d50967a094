#pragma once

#include <vector>

#include "foundation/StrictJson.h"
#include "foundation/Uuid.h"
#include "service/ActivityEpisodeSyncItem.h"

namespace tallyvane {

// A batch of episodes to create or replace on the service and the episodes the user deleted.
struct ActivityEpisodeSyncRequest {
  std::vector<ActivityEpisodeSyncItem> episodes;
  std::vector<Uuid> deletedEpisodeIds;

  // {"episodes": [...], "deletedEpisodeIds": [...]}, both always present.
  Json toJson() const;
};

}  // namespace tallyvane
