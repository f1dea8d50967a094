#include "evidence/ActivitySummaryRequest.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "activity/ActivityCategory.h"
#include "activity/TallyvaneAPIError.h"
#include "evidence/ScreenText.h"
#include "foundation/Iso8601.h"
#include "foundation/Sha256.h"
#include "foundation/Text.h"

namespace tallyvane {
namespace {

[[noreturn]] void refuse() {
  throw TallyvaneAPIError::invalidRequest();
}

bool isFinite(Date date) {
  return std::isfinite(date.secondsSinceReferenceDate());
}

std::string redacted(const std::string& text, std::size_t budget) {
  return ScreenText::bounded(ScreenText::redactKnownSecrets(text), budget);
}

struct TimedSample {
  ActivitySummaryRequest::Sample sample;
  Date start;
  Date end;
};

// The observation's time inside the episode: its slices clipped to it, which must join without a gap.
DateInterval span(const Observation& observation, const std::vector<ActivityEpisodeInterval>& intervals) {
  if (!isFinite(observation.start) || !isFinite(observation.end)) {
    refuse();
  }
  std::vector<DateInterval> clipped;
  for (const ActivityEpisodeInterval& interval : intervals) {
    if (!isFinite(interval.start) || !isFinite(interval.end)) {
      refuse();
    }
    const DateInterval piece{max(interval.start, observation.start), min(interval.end, observation.end)};
    if (!(piece.end > piece.start)) {
      refuse();
    }
    clipped.push_back(piece);
  }
  std::stable_sort(clipped.begin(), clipped.end(),
                   [](const DateInterval& a, const DateInterval& b) { return a.start < b.start; });
  DateInterval result = clipped.front();
  for (std::size_t i = 1; i < clipped.size(); ++i) {
    if (clipped[i].start > result.end) {
      refuse();
    }
    result.end = max(result.end, clipped[i].end);
  }
  return result;
}

TimedSample makeSample(const Observation& observation,
                       const std::vector<ActivityEpisodeInterval>& intervals) {
  switch (observation.effectiveDisposition()) {
    case TrackingDisposition::privateActivity:
    case TrackingDisposition::idle:
    case TrackingDisposition::unavailable:
      refuse();
    case TrackingDisposition::work:
    case TrackingDisposition::excluded:
    case TrackingDisposition::review:
      break;
  }
  const DateInterval time = span(observation, intervals);
  std::string application = redacted(observation.application, ActivitySummaryRequest::applicationBudget);
  if (Text::trimmingWhitespaceAndNewlines(application).empty()) {
    refuse();
  }
  const std::string category = observation.effectiveCategory();
  return TimedSample{
      .sample =
          {
              .id = observation.id,
              .start = Iso8601::format(time.start),
              .end = Iso8601::format(time.end),
              .application = std::move(application),
              .windowTitle = redacted(observation.windowTitle, ActivitySummaryRequest::windowTitleBudget),
              .screenText = redacted(observation.text, ActivitySummaryRequest::screenTextBudget),
              .category = ActivityCategories::fromRawValue(category) ? category : "unknown",
          },
      .start = time.start,
      .end = time.end,
  };
}

bool sameEvidence(const ActivitySummaryRequest::Sample& a, const ActivitySummaryRequest::Sample& b) {
  return Text::canonicallyEqual(a.application, b.application) &&
         Text::canonicallyEqual(a.windowTitle, b.windowTitle) &&
         Text::canonicallyEqual(a.screenText, b.screenText);
}

}  // namespace

Json ActivitySummaryRequest::Sample::toJson() const {
  return Json{{"id", id.string()},
              {"start", start},
              {"end", end},
              {"application", application},
              {"windowTitle", windowTitle},
              {"screenText", screenText},
              {"category", category}};
}

ActivitySummaryRequest::ActivitySummaryRequest(const ActivityEpisode& episode,
                                               const std::vector<Observation>& observations)
    : episodeId_(episode.id) {
  if (episode.intervals.empty()) {
    refuse();
  }
  std::map<Uuid, std::vector<const Observation*>> observationsByID;
  for (const Observation& observation : observations) {
    observationsByID[observation.id].push_back(&observation);
  }
  std::map<Uuid, std::vector<ActivityEpisodeInterval>> intervalsByID;
  for (const ActivityEpisodeInterval& interval : episode.intervals) {
    intervalsByID[interval.observationID].push_back(interval);
  }

  std::vector<TimedSample> ordered;
  for (const auto& [id, intervals] : intervalsByID) {
    const auto found = observationsByID.find(id);
    if (found == observationsByID.end() || found->second.size() != 1) {
      refuse();
    }
    ordered.push_back(makeSample(*found->second.front(), intervals));
  }
  std::sort(ordered.begin(), ordered.end(), [](const TimedSample& a, const TimedSample& b) {
    return std::forward_as_tuple(a.start, a.end, a.sample.id.string()) <
           std::forward_as_tuple(b.start, b.end, b.sample.id.string());
  });

  // Repeated evidence adds nothing to a summary; the first and the last sample always stay.
  std::vector<Sample> kept;
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const bool last = i + 1 == ordered.size();
    if (kept.empty() || last || !sameEvidence(ordered[i].sample, kept.back())) {
      kept.push_back(std::move(ordered[i].sample));
    }
  }

  if (kept.size() > maximumSamples) {
    std::vector<Sample> sampled;
    const std::size_t m = kept.size();
    for (std::size_t i = 0; i < maximumSamples; ++i) {
      sampled.push_back(kept[(m - 1) * i / (maximumSamples - 1)]);
    }
    kept = std::move(sampled);
  }

  // Share the evidence budget: what a short text leaves over passes on to the samples after it.
  std::size_t remaining = maximumEvidenceBytes;
  for (const Sample& sample : kept) {
    remaining -= sample.application.size() + sample.windowTitle.size();
  }
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const std::size_t share = std::min(remaining / (kept.size() - k), screenTextBudget);
    kept[k].screenText = ScreenText::bounded(kept[k].screenText, share);
    remaining -= kept[k].screenText.size();
  }

  if (kept.empty()) {
    refuse();
  }
  samples_ = std::move(kept);

  Json samples = Json::array();
  for (const Sample& sample : samples_) {
    samples.push_back(sample.toJson());
  }
  revision_ = Sha256::fingerprint(
      Json{{"episodeId", episodeId_.string()}, {"promptVersion", promptVersion}, {"samples", samples}});
}

Json ActivitySummaryRequest::toJson() const {
  Json samples = Json::array();
  for (const Sample& sample : samples_) {
    samples.push_back(sample.toJson());
  }
  return Json{{"episodeId", episodeId_.string()}, {"revision", revision_}, {"samples", samples}};
}

}  // namespace tallyvane
