#include "evidence/ActivitySummaryResponse.h"

#include <set>

#include "activity/TallyvaneAPIError.h"
#include "foundation/Text.h"

namespace tallyvane {
namespace {

// The trimmed text, when it is not blank and its untrimmed form fits the limit.
bool fits(const std::string& text, std::size_t maximumLength) {
  return !Text::trimmingWhitespaceAndNewlines(text).empty() && Text::utf16Length(text) <= maximumLength;
}

}  // namespace

ActivitySummaryResponse ActivitySummaryResponse::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  const Json& usage = StrictJson::requireObject(StrictJson::required(json, "usage"));
  return ActivitySummaryResponse{
      .episodeId = StrictJson::requiredUuid(json, "episodeId"),
      .revision = StrictJson::requiredString(json, "revision"),
      .title = StrictJson::requiredString(json, "title"),
      .summary = StrictJson::requiredString(json, "summary"),
      .referencedObservationIds =
          StrictJson::asArray(StrictJson::required(json, "referencedObservationIds"), StrictJson::asUuid),
      .model = StrictJson::requiredString(json, "model"),
      .promptVersion = StrictJson::requiredString(json, "promptVersion"),
      .usage = {.inputTokens = StrictJson::requiredInt64(usage, "inputTokens"),
                .outputTokens = StrictJson::requiredInt64(usage, "outputTokens")},
  };
}

ActivityEpisodeResult ActivitySummaryResponse::validated(const ActivitySummaryRequest& request,
                                                         Date now) const {
  const auto refuse = [] { throw TallyvaneAPIError::invalidResponse(); };
  if (episodeId != request.episodeId() || revision != request.revision() ||
      promptVersion != ActivitySummaryRequest::promptVersion) {
    refuse();
  }
  if (!fits(title, maximumTitleLength) || !fits(summary, maximumSummaryLength) ||
      !fits(model, maximumModelLength)) {
    refuse();
  }
  if (referencedObservationIds.empty()) {
    refuse();
  }
  const std::set<Uuid> distinct(referencedObservationIds.begin(), referencedObservationIds.end());
  if (distinct.size() != referencedObservationIds.size()) {
    refuse();
  }
  std::set<Uuid> sampled;
  for (const auto& sample : request.samples()) {
    sampled.insert(sample.id);
  }
  for (const Uuid& id : referencedObservationIds) {
    if (!sampled.contains(id)) {
      refuse();
    }
  }
  if (usage.inputTokens < 0 || usage.outputTokens < 0) {
    refuse();
  }
  return ActivityEpisodeResult{
      .title = Text::trimmingWhitespaceAndNewlines(title),
      .summary = Text::trimmingWhitespaceAndNewlines(summary),
      .referencedObservationIDs = referencedObservationIds,
      .model = Text::trimmingWhitespaceAndNewlines(model),
      .promptVersion = promptVersion,
      .inputTokens = usage.inputTokens,
      .outputTokens = usage.outputTokens,
      .generatedAt = now,
  };
}

}  // namespace tallyvane
