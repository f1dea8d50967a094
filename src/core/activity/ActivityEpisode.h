#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Date.h"
#include "foundation/StrictJson.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// Where an episode stands on its way to a synced summary.
enum class ActivityEpisodeState {
  collecting,
  queued,
  generating,
  complete,
};

// Why the last summary attempt of an episode was deferred.
enum class ActivityEpisodeRetryKind {
  transport,
  availability,
  processing,
};

namespace ActivityEpisodeStates {
std::string_view rawValue(ActivityEpisodeState state);
// Exact, case-sensitive; anything else gives nothing.
std::optional<ActivityEpisodeState> fromRawValue(std::string_view text);
}  // namespace ActivityEpisodeStates

namespace ActivityEpisodeRetryKinds {
std::string_view rawValue(ActivityEpisodeRetryKind kind);
std::optional<ActivityEpisodeRetryKind> fromRawValue(std::string_view text);
}  // namespace ActivityEpisodeRetryKinds

// One slice of one observation's time held by an episode.
struct ActivityEpisodeInterval {
  Uuid observationID;
  Date start;
  Date end;

  bool operator==(const ActivityEpisodeInterval&) const = default;

  DateInterval dateInterval() const { return {start, end}; }

  Json toJson() const;
  static ActivityEpisodeInterval fromJson(const Json& json);
};

// The accepted summary of an episode.
struct ActivityEpisodeResult {
  std::string title;
  std::string summary;
  std::vector<Uuid> referencedObservationIDs;
  std::string model;
  std::string promptVersion;
  std::int64_t inputTokens = 0;
  std::int64_t outputTokens = 0;
  Date generatedAt;

  bool operator==(const ActivityEpisodeResult&) const = default;

  Json toJson() const;
  static ActivityEpisodeResult fromJson(const Json& json);
};

// A run of observed activity that is summarised and synced as one unit. Every field takes part in
// equality: a change of bookkeeping alone (a fingerprint, a retry time) is a changed episode.
struct ActivityEpisode {
  Uuid id;
  std::vector<ActivityEpisodeInterval> intervals;  // in the order they were added
  ActivityEpisodeState state = ActivityEpisodeState::collecting;
  std::optional<std::string> revision;
  std::optional<ActivityEpisodeResult> result;
  std::int64_t attempts = 0;
  std::optional<Date> nextAttempt;
  std::optional<ActivityEpisodeRetryKind> retryKind;
  std::optional<std::string> syncedFingerprint;

  bool operator==(const ActivityEpisode&) const = default;

  // A new episode without summary or sync bookkeeping.
  static ActivityEpisode make(Uuid id, std::vector<ActivityEpisodeInterval> intervals,
                              ActivityEpisodeState state);

  // Earliest slice start and latest slice end; the distant past when there are no slices.
  Date start() const;
  Date end() const;
  // Covered seconds: overlapping or touching slices count once.
  double duration() const;
  // Each observation once, in the order of its first slice.
  std::vector<Uuid> observationIDs() const;

  // The stored form: compact JSON, absent optionals left out. Reading is strict and throws
  // JsonFormatError for the whole record.
  Json toJson() const;
  static ActivityEpisode fromJson(const Json& json);
};

}  // namespace tallyvane
