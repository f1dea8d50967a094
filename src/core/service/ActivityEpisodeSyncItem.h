#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "activity/ActivityEpisode.h"
#include "activity/Observation.h"
#include "foundation/StrictJson.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// One complete, summarised episode in the form the service receives it. Every text is redacted and
// cut again on the way out, whatever was stored. The fingerprint tells whether anything the
// service would see changed since the last accepted sync; it never leaves this machine.
class ActivityEpisodeSyncItem {
 public:
  static constexpr std::size_t titleBytes = 400;
  static constexpr std::size_t summaryBytes = 2'400;
  static constexpr std::size_t applicationNameBytes = 256;
  static constexpr std::size_t maximumApplications = 12;

  // Builds the item from a complete episode with a summary and a revision that ends after it
  // starts, and the observations its intervals point to (each identifier once). The category,
  // project and applications are the ones with the most seconds (ties to the smaller key).
  // Throws TallyvaneAPIError::invalidRequest() for anything else; never a partial item.
  static ActivityEpisodeSyncItem make(const ActivityEpisode& episode,
                                      const std::vector<Observation>& observations);

  const Uuid& episodeId() const { return episodeId_; }
  const std::string& revision() const { return revision_; }
  // ISO 8601 in UTC with milliseconds.
  const std::string& start() const { return start_; }
  const std::string& end() const { return end_; }
  const std::string& title() const { return title_; }
  const std::string& summary() const { return summary_; }
  const std::string& category() const { return category_; }
  // Lower-case UUID text.
  const std::optional<std::string>& projectId() const { return projectId_; }
  const std::vector<std::string>& applications() const { return applications_; }
  // One entry per application, at the same index.
  const std::vector<std::optional<std::string>>& applicationIds() const { return applicationIds_; }

  // 64 lower-case hex digits: SHA-256 of the item's compact JSON with sorted keys.
  std::string fingerprint() const;

  // The ten keys; "projectId" only when present, null entries of "applicationIds" written as null.
  Json toJson() const;
  // Reads a stored item as stored: required keys must be present with the right types (throws
  // JsonFormatError); an "applicationIds" list that is missing or of another length than
  // "applications" becomes one null per application.
  static ActivityEpisodeSyncItem fromJson(const Json& json);

 private:
  ActivityEpisodeSyncItem() = default;

  Uuid episodeId_;
  std::string revision_;
  std::string start_;
  std::string end_;
  std::string title_;
  std::string summary_;
  std::string category_;
  std::optional<std::string> projectId_;
  std::vector<std::string> applications_;
  std::vector<std::optional<std::string>> applicationIds_;
};

}  // namespace tallyvane
