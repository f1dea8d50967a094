#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "activity/Observation.h"
#include "foundation/StrictJson.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// What the service needs to summarise one closed episode: at most 24 samples of evidence, each
// standing for one observation the episode covers, and a revision fingerprinting the content.
class ActivitySummaryRequest {
 public:
  struct Sample {
    Uuid id;
    std::string start;  // ISO 8601 text, UTC, milliseconds
    std::string end;
    std::string application;  // redacted, at most 256 bytes, never blank
    std::string windowTitle;  // redacted, at most 500 bytes
    std::string screenText;   // redacted, at most 2,000 bytes and within its share of the budget
    std::string category;     // one of the 15 category raw values

    bool operator==(const Sample&) const = default;
    Json toJson() const;
  };

  static constexpr std::string_view promptVersion = "activity-summary-v2";
  static constexpr std::size_t maximumSamples = 24;
  static constexpr std::size_t maximumEvidenceBytes = 30'000;
  static constexpr std::size_t applicationBudget = 256;
  static constexpr std::size_t windowTitleBudget = 500;
  static constexpr std::size_t screenTextBudget = 2'000;

  // Throws TallyvaneAPIError::invalidRequest() when the episode cannot be summarised from these
  // observations (observations of other episodes are ignored).
  ActivitySummaryRequest(const ActivityEpisode& episode, const std::vector<Observation>& observations);

  const Uuid& episodeId() const { return episodeId_; }
  const std::string& revision() const { return revision_; }
  const std::vector<Sample>& samples() const { return samples_; }

  bool operator==(const ActivitySummaryRequest&) const = default;

  // The body sent to the service.
  Json toJson() const;

 private:
  Uuid episodeId_;
  std::string revision_;
  std::vector<Sample> samples_;
};

}  // namespace tallyvane
