#include "service/ActivityEpisodeSyncItem.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "activity/ActivityApplicationIdentifier.h"
#include "activity/ActivityCategory.h"
#include "activity/TallyvaneAPIError.h"
#include "evidence/ScreenText.h"
#include "foundation/Ascii.h"
#include "foundation/Iso8601.h"
#include "foundation/Sha256.h"

namespace tallyvane {
namespace {

// Seconds per key; std::string keys order by bytes, which for UTF-8 is the order of code points.
using Tally = std::map<std::string, double>;

// More seconds first, equal seconds by key ascending: a total order, as keys are unique.
std::vector<std::pair<std::string, double>> leading(const Tally& tally) {
  std::vector<std::pair<std::string, double>> entries(tally.begin(), tally.end());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return entries;
}

std::optional<std::string> leadingKey(const Tally& tally) {
  if (tally.empty()) {
    return std::nullopt;
  }
  return leading(tally).front().first;
}

std::string redactedAndCut(std::string_view text, std::size_t bytes) {
  return ScreenText::bounded(ScreenText::redactKnownSecrets(text), bytes);
}

}  // namespace

ActivityEpisodeSyncItem ActivityEpisodeSyncItem::make(const ActivityEpisode& episode,
                                                      const std::vector<Observation>& observations) {
  if (episode.state != ActivityEpisodeState::complete || !episode.result || !episode.revision ||
      !(episode.end() > episode.start())) {
    throw TallyvaneAPIError::invalidRequest();
  }
  std::unordered_map<std::string, const Observation*> byID;
  byID.reserve(observations.size());
  for (const Observation& observation : observations) {
    if (!byID.emplace(observation.id.string(), &observation).second) {
      throw TallyvaneAPIError::invalidRequest();
    }
  }

  Tally categories;
  Tally projects;
  Tally applications;
  std::map<std::string, Tally> bundles;
  for (const ActivityEpisodeInterval& interval : episode.intervals) {
    const auto found = byID.find(interval.observationID.string());
    if (found == byID.end()) {
      throw TallyvaneAPIError::invalidRequest();
    }
    const Observation& observation = *found->second;
    const double seconds = std::max(interval.end - interval.start, 0.0);

    const std::string category = observation.effectiveCategory();
    categories[ActivityCategories::fromRawValue(category) ? category : "unknown"] += seconds;

    if (const std::optional<std::string> project = observation.effectiveProjectID();
        project && Uuid::parse(*project)) {
      projects[Ascii::lowercased(*project)] += seconds;
    }

    const std::string name = redactedAndCut(observation.application, applicationNameBytes);
    if (!name.empty()) {
      applications[name] += seconds;
      if (ActivityApplicationIdentifier::isValid(observation.bundleIdentifier)) {
        bundles[name][observation.bundleIdentifier] += seconds;
      }
    }
  }

  ActivityEpisodeSyncItem item;
  item.episodeId_ = episode.id;
  item.revision_ = *episode.revision;
  item.start_ = Iso8601::format(episode.start());
  item.end_ = Iso8601::format(episode.end());
  item.title_ = redactedAndCut(episode.result->title, titleBytes);
  item.summary_ = redactedAndCut(episode.result->summary, summaryBytes);
  item.category_ = leadingKey(categories).value_or("unknown");
  item.projectId_ = leadingKey(projects);
  for (const auto& [name, seconds] : leading(applications)) {
    if (item.applications_.size() == maximumApplications) {
      break;
    }
    item.applications_.push_back(name);
    const auto identifiers = bundles.find(name);
    item.applicationIds_.push_back(identifiers == bundles.end() ? std::nullopt
                                                                : leadingKey(identifiers->second));
  }
  return item;
}

std::string ActivityEpisodeSyncItem::fingerprint() const {
  return Sha256::fingerprint(toJson());
}

Json ActivityEpisodeSyncItem::toJson() const {
  Json json = Json::object();
  json["episodeId"] = episodeId_.string();
  json["revision"] = revision_;
  json["start"] = start_;
  json["end"] = end_;
  json["title"] = title_;
  json["summary"] = summary_;
  json["category"] = category_;
  StrictJson::putOptional(json, "projectId", projectId_);
  json["applications"] = applications_;
  Json identifiers = Json::array();
  for (const std::optional<std::string>& identifier : applicationIds_) {
    identifiers.push_back(identifier ? Json(*identifier) : Json(nullptr));
  }
  json["applicationIds"] = std::move(identifiers);
  return json;
}

ActivityEpisodeSyncItem ActivityEpisodeSyncItem::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  ActivityEpisodeSyncItem item;
  item.episodeId_ = StrictJson::requiredUuid(json, "episodeId");
  item.revision_ = StrictJson::requiredString(json, "revision");
  item.start_ = StrictJson::requiredString(json, "start");
  item.end_ = StrictJson::requiredString(json, "end");
  item.title_ = StrictJson::requiredString(json, "title");
  item.summary_ = StrictJson::requiredString(json, "summary");
  item.category_ = StrictJson::requiredString(json, "category");
  item.projectId_ = StrictJson::optionalString(json, "projectId");
  item.applications_ = StrictJson::asArray(StrictJson::required(json, "applications"), StrictJson::asString);
  std::optional<std::vector<std::optional<std::string>>> identifiers =
      StrictJson::optional(json, "applicationIds", [](const Json& list) {
        return StrictJson::asArray(list, [](const Json& entry) -> std::optional<std::string> {
          if (entry.is_null()) {
            return std::nullopt;
          }
          return StrictJson::asString(entry);
        });
      });
  if (identifiers && identifiers->size() == item.applications_.size()) {
    item.applicationIds_ = std::move(*identifiers);
  } else {
    item.applicationIds_.assign(item.applications_.size(), std::nullopt);
  }
  return item;
}

}  // namespace tallyvane
