#include "activity/Observation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tallyvane {
namespace {
// Attempts at which an observation stops waiting for a classification.
constexpr std::int64_t maximumAwaitingAttempts = 4;

}  // namespace

Observation Observation::make(Date start, Date end, std::string application, std::string bundleIdentifier,
                              std::string windowTitle, std::string text,
                              std::optional<std::string> screenshot, TrackingDisposition disposition,
                              const UuidGenerator& newID) {
  Observation observation;
  observation.id = newID();
  observation.start = start;
  observation.end = end;
  observation.application = std::move(application);
  observation.bundleIdentifier = std::move(bundleIdentifier);
  observation.windowTitle = std::move(windowTitle);
  observation.text = std::move(text);
  observation.screenshot = std::move(screenshot);
  observation.disposition = disposition;
  observation.attempts = 0;
  return observation;
}

bool Observation::hasPlausibleTimes() const {
  const double from = start.secondsSinceReferenceDate();
  const double to = end.secondsSinceReferenceDate();
  return std::isfinite(from) && std::isfinite(to) && to >= from && to - from <= maximumDuration;
}

double Observation::duration() const {
  return std::max(0.0, end - start);
}

DateInterval Observation::bounds(const std::optional<DateInterval>& day) const {
  const Date lower = day ? day->start : Date::distantPast();
  const Date upper = day ? day->end : Date::distantFuture();
  const Date clippedStart = max(start, lower);
  return {clippedStart, max(min(end, upper), clippedStart)};
}

double Observation::duration(Date day, const Calendar& calendar) const {
  const std::optional<DateInterval> interval = calendar.dayInterval(day);
  if (!interval) {
    return 0;
  }
  const Date clippedEnd = min(interval->end, end);
  const Date clippedStart = max(interval->start, start);
  return std::max(0.0, clippedEnd - clippedStart);
}

bool Observation::awaitsClassification() const {
  return !classification && disposition == TrackingDisposition::review &&
         attempts <= maximumAwaitingAttempts && end - start > 0 && hasText() &&
         (!corrections || corrections->empty());
}

namespace {

const ActivityCorrection* lastCorrection(const Observation& observation) {
  if (observation.corrections && !observation.corrections->empty()) {
    return &observation.corrections->back();
  }
  return nullptr;
}

}  // namespace

TrackingDisposition Observation::effectiveDisposition() const {
  if (const ActivityCorrection* last = lastCorrection(*this)) {
    return last->disposition;
  }
  return disposition;
}

std::string Observation::effectiveCategory() const {
  if (const ActivityCorrection* last = lastCorrection(*this)) {
    return std::string(ActivityCategories::rawValue(last->category));
  }
  if (classification) {
    return classification->category.choice;
  }
  return std::string(ActivityCategories::rawValue(ActivityCategory::unknown));
}

std::optional<std::string> Observation::effectiveProjectID() const {
  if (const ActivityCorrection* last = lastCorrection(*this)) {
    if (last->project) {
      return last->project->id;
    }
    return std::nullopt;
  }
  if (classification && classification->project.choice != "none") {
    return classification->project.choice;
  }
  return std::nullopt;
}

std::optional<WorkProject> Observation::effectiveProject(const std::vector<WorkProject>& projects) const {
  if (const ActivityCorrection* last = lastCorrection(*this)) {
    return last->project;
  }
  if (classification && classification->projectSnapshot) {
    return classification->projectSnapshot;
  }
  if (const std::optional<std::string> projectID = effectiveProjectID()) {
    const auto found = std::find_if(projects.begin(), projects.end(),
                                    [&](const WorkProject& p) { return p.id == *projectID; });
    if (found != projects.end()) {
      return *found;
    }
  }
  return std::nullopt;
}

Classification Observation::residentForm(const Classification& classification) {
  Classification resident;
  resident.category.choice = classification.category.choice;
  resident.project.choice = classification.project.choice;
  resident.projectSnapshot = classification.projectSnapshot;
  return resident;
}

Json Observation::toJson() const {
  Json json{
      {"id", StrictJson::fromUuid(id)},
      {"start", StrictJson::fromDate(start)},
      {"end", StrictJson::fromDate(end)},
      {"application", application},
      {"bundleIdentifier", bundleIdentifier},
      {"windowTitle", windowTitle},
      {"text", text},
      {"disposition", std::string(TrackingDispositions::rawValue(disposition))},
      {"attempts", attempts},
  };
  StrictJson::putOptional(json, "screenshot", screenshot);
  if (classification) {
    json["classification"] = classification->toJson();
  }
  StrictJson::putOptional(json, "priorClassifications", priorClassifications,
                          [](const std::vector<Classification>& list) {
                            Json array = Json::array();
                            for (const Classification& c : list)
                              array.push_back(c.toJson());
                            return array;
                          });
  StrictJson::putOptional(json, "processingRevision", processingRevision);
  StrictJson::putOptional(json, "failure", failure);
  StrictJson::putOptional(json, "nextAttempt", nextAttempt, StrictJson::fromDate);
  StrictJson::putOptional(json, "corrections", corrections, [](const std::vector<ActivityCorrection>& list) {
    Json array = Json::array();
    for (const ActivityCorrection& c : list)
      array.push_back(c.toJson());
    return array;
  });
  return json;
}

Observation Observation::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  const auto classifications = [](const Json& value) {
    return StrictJson::asArray(value, Classification::fromJson);
  };
  const auto corrections = [](const Json& value) {
    return StrictJson::asArray(value, ActivityCorrection::fromJson);
  };
  Observation observation;
  observation.id = StrictJson::requiredUuid(json, "id");
  observation.start = StrictJson::requiredDate(json, "start");
  observation.end = StrictJson::requiredDate(json, "end");
  observation.application = StrictJson::requiredString(json, "application");
  observation.bundleIdentifier = StrictJson::requiredString(json, "bundleIdentifier");
  observation.windowTitle = StrictJson::requiredString(json, "windowTitle");
  observation.text = StrictJson::requiredString(json, "text");
  observation.screenshot = StrictJson::optionalString(json, "screenshot");
  observation.disposition =
      StrictJson::requiredEnumeration(json, "disposition", TrackingDispositions::fromRawValue);
  observation.classification = StrictJson::optional(json, "classification", Classification::fromJson);
  observation.priorClassifications = StrictJson::optional(json, "priorClassifications", classifications);
  observation.processingRevision = StrictJson::optionalInt64(json, "processingRevision");
  observation.failure = StrictJson::optionalString(json, "failure");
  observation.attempts = StrictJson::requiredInt64(json, "attempts");
  observation.nextAttempt = StrictJson::optionalDate(json, "nextAttempt");
  observation.corrections = StrictJson::optional(json, "corrections", corrections);
  return observation;
}

}  // namespace tallyvane
