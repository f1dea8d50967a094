#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "evidence/ActivitySummaryRequest.h"
#include "foundation/Date.h"
#include "foundation/StrictJson.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// The service's summary of one episode.
struct ActivitySummaryResponse {
  struct Usage {
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;

    bool operator==(const Usage&) const = default;
  };

  Uuid episodeId;
  std::string revision;
  std::string title;
  std::string summary;
  std::vector<Uuid> referencedObservationIds;
  std::string model;
  std::string promptVersion;
  Usage usage;

  bool operator==(const ActivitySummaryResponse&) const = default;

  // Throws JsonFormatError when a key is missing, a value has the wrong type or a UUID is malformed.
  static ActivitySummaryResponse fromJson(const Json& json);

  // The episode's result, generated at `now`. Throws TallyvaneAPIError::invalidResponse() when the
  // answer does not fit `request`, without saying why.
  ActivityEpisodeResult validated(const ActivitySummaryRequest& request, Date now) const;

  static constexpr std::size_t maximumTitleLength = 100;  // UTF-16 code units
  static constexpr std::size_t maximumSummaryLength = 600;
  static constexpr std::size_t maximumModelLength = 200;
};

}  // namespace tallyvane
