#include "activity/ActivityEpisode.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

#include "foundation/DateIntervals.h"

namespace tallyvane {
namespace {

constexpr std::array<std::pair<ActivityEpisodeState, std::string_view>, 4> stateTexts{{
    {ActivityEpisodeState::collecting, "collecting"},
    {ActivityEpisodeState::queued, "queued"},
    {ActivityEpisodeState::generating, "generating"},
    {ActivityEpisodeState::complete, "complete"},
}};

constexpr std::array<std::pair<ActivityEpisodeRetryKind, std::string_view>, 3> retryKindTexts{{
    {ActivityEpisodeRetryKind::transport, "transport"},
    {ActivityEpisodeRetryKind::availability, "availability"},
    {ActivityEpisodeRetryKind::processing, "processing"},
}};

template <class E, std::size_t N>
std::string_view textOf(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
  for (const auto& [candidate, text] : table) {
    if (candidate == value) {
      return text;
    }
  }
  return {};
}

template <class E, std::size_t N>
std::optional<E> valueOf(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view text) {
  for (const auto& [candidate, candidateText] : table) {
    if (candidateText == text) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace

namespace ActivityEpisodeStates {
std::string_view rawValue(ActivityEpisodeState state) {
  return textOf(stateTexts, state);
}
std::optional<ActivityEpisodeState> fromRawValue(std::string_view text) {
  return valueOf(stateTexts, text);
}
}  // namespace ActivityEpisodeStates

namespace ActivityEpisodeRetryKinds {
std::string_view rawValue(ActivityEpisodeRetryKind kind) {
  return textOf(retryKindTexts, kind);
}
std::optional<ActivityEpisodeRetryKind> fromRawValue(std::string_view text) {
  return valueOf(retryKindTexts, text);
}
}  // namespace ActivityEpisodeRetryKinds

Json ActivityEpisodeInterval::toJson() const {
  return Json{{"observationID", StrictJson::fromUuid(observationID)},
              {"start", StrictJson::fromDate(start)},
              {"end", StrictJson::fromDate(end)}};
}

ActivityEpisodeInterval ActivityEpisodeInterval::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  return {StrictJson::requiredUuid(json, "observationID"), StrictJson::requiredDate(json, "start"),
          StrictJson::requiredDate(json, "end")};
}

Json ActivityEpisodeResult::toJson() const {
  Json referenced = Json::array();
  for (const Uuid& id : referencedObservationIDs) {
    referenced.push_back(StrictJson::fromUuid(id));
  }
  return Json{{"title", title},
              {"summary", summary},
              {"referencedObservationIDs", std::move(referenced)},
              {"model", model},
              {"promptVersion", promptVersion},
              {"inputTokens", inputTokens},
              {"outputTokens", outputTokens},
              {"generatedAt", StrictJson::fromDate(generatedAt)}};
}

ActivityEpisodeResult ActivityEpisodeResult::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  ActivityEpisodeResult result;
  result.title = StrictJson::requiredString(json, "title");
  result.summary = StrictJson::requiredString(json, "summary");
  result.referencedObservationIDs =
      StrictJson::asArray(StrictJson::required(json, "referencedObservationIDs"), StrictJson::asUuid);
  result.model = StrictJson::requiredString(json, "model");
  result.promptVersion = StrictJson::requiredString(json, "promptVersion");
  result.inputTokens = StrictJson::requiredInt64(json, "inputTokens");
  result.outputTokens = StrictJson::requiredInt64(json, "outputTokens");
  result.generatedAt = StrictJson::requiredDate(json, "generatedAt");
  return result;
}

ActivityEpisode ActivityEpisode::make(Uuid id, std::vector<ActivityEpisodeInterval> intervals,
                                      ActivityEpisodeState state) {
  ActivityEpisode episode;
  episode.id = id;
  episode.intervals = std::move(intervals);
  episode.state = state;
  return episode;
}

Date ActivityEpisode::start() const {
  if (intervals.empty()) {
    return Date::distantPast();
  }
  Date earliest = intervals.front().start;
  for (const auto& slice : intervals) {
    earliest = min(earliest, slice.start);
  }
  return earliest;
}

Date ActivityEpisode::end() const {
  if (intervals.empty()) {
    return Date::distantPast();
  }
  Date latest = intervals.front().end;
  for (const auto& slice : intervals) {
    latest = max(latest, slice.end);
  }
  return latest;
}

double ActivityEpisode::duration() const {
  std::vector<DateInterval> covered;
  covered.reserve(intervals.size());
  for (const auto& slice : intervals) {
    covered.push_back(slice.dateInterval());
  }
  double total = 0;
  for (const DateInterval& interval : DateIntervals::unionOf(covered)) {
    total += interval.duration();
  }
  return total;
}

std::vector<Uuid> ActivityEpisode::observationIDs() const {
  std::vector<Uuid> ids;
  std::unordered_set<Uuid> seen;
  for (const auto& slice : intervals) {
    if (seen.insert(slice.observationID).second) {
      ids.push_back(slice.observationID);
    }
  }
  return ids;
}

Json ActivityEpisode::toJson() const {
  Json slices = Json::array();
  for (const auto& slice : intervals) {
    slices.push_back(slice.toJson());
  }
  Json json{{"id", StrictJson::fromUuid(id)},
            {"intervals", std::move(slices)},
            {"state", std::string(ActivityEpisodeStates::rawValue(state))},
            {"attempts", attempts}};
  StrictJson::putOptional(json, "revision", revision);
  StrictJson::putOptional(json, "result", result, [](const ActivityEpisodeResult& r) { return r.toJson(); });
  StrictJson::putOptional(json, "nextAttempt", nextAttempt, StrictJson::fromDate);
  StrictJson::putOptional(json, "retryKind", retryKind, [](ActivityEpisodeRetryKind kind) {
    return std::string(ActivityEpisodeRetryKinds::rawValue(kind));
  });
  StrictJson::putOptional(json, "syncedFingerprint", syncedFingerprint);
  return json;
}

ActivityEpisode ActivityEpisode::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  ActivityEpisode episode;
  episode.id = StrictJson::requiredUuid(json, "id");
  episode.intervals =
      StrictJson::asArray(StrictJson::required(json, "intervals"), ActivityEpisodeInterval::fromJson);
  episode.state = StrictJson::requiredEnumeration(json, "state", ActivityEpisodeStates::fromRawValue);
  episode.revision = StrictJson::optionalString(json, "revision");
  episode.result = StrictJson::optional(json, "result", ActivityEpisodeResult::fromJson);
  episode.attempts = StrictJson::requiredInt64(json, "attempts");
  episode.nextAttempt = StrictJson::optionalDate(json, "nextAttempt");
  episode.retryKind =
      StrictJson::optionalEnumeration(json, "retryKind", ActivityEpisodeRetryKinds::fromRawValue);
  episode.syncedFingerprint = StrictJson::optionalString(json, "syncedFingerprint");
  return episode;
}

}  // namespace tallyvane
