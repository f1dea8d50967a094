#pragma once

#include <vector>

#include "activity/ActivityEpisode.h"
#include "foundation/StrictJson.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// The record of one episode the user deleted: the time it held stays claimed, so it is never
// gathered into a new episode, and the service is told about the deletion until it acknowledges.
struct DeletedActivityEpisode {
  Uuid id;
  std::vector<ActivityEpisodeInterval> intervals;
  bool acknowledged = false;

  bool operator==(const DeletedActivityEpisode&) const = default;

  Json toJson() const;
  // All three keys are required; throws JsonFormatError.
  static DeletedActivityEpisode fromJson(const Json& json);
};

}  // namespace tallyvane
