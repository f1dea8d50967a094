#include "activity/Observation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/Calendar.h"
#include "foundation/StrictJson.h"

namespace tallyvane {
namespace {

const Uuid fixedID = *Uuid::parse("0F8E5B4A-1C2D-4E3F-9A0B-1C2D3E4F5A6B");

ChoiceAnswer answer(std::string choice, double probability = 0.9) {
  return ChoiceAnswer(choice, {{choice, probability}, {"other", 1 - probability}}, probability);
}

Classification classification(std::string category = "development", std::string project = "P1") {
  return Classification::make("model-a", answer(category), answer("work"), answer(project), std::nullopt, 512,
                              Date(750000000.25));
}

Observation newObservation() {
  return Observation::make(Date(750000000.5), Date(750000015.75), "Editor", "org.example.editor", "main.cpp",
                           "int main() {}", std::nullopt, TrackingDisposition::review,
                           [] { return fixedID; });
}

Observation fullObservation() {
  Observation observation = newObservation();
  observation.screenshot = fixedID.string() + ".jpg";
  Classification current = classification();
  current.sensitive = answer("no");
  current.reusedFromObservationID = *Uuid::parse("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");
  current.projectSnapshot = WorkProject{.id = "P1", .name = "Website", .context = "The company site"};
  observation.classification = current;
  observation.priorClassifications = std::vector{classification("writing", "none"), classification("review")};
  observation.processingRevision = 2;
  observation.failure = "Qel request failed (HTTP 502).";
  observation.attempts = 3;
  observation.nextAttempt = Date(750000100.125);
  observation.corrections = std::vector{
      ActivityCorrection::make(TrackingDisposition::work, ActivityCategory::meetings,
                               WorkProject{.id = "P2", .name = "Ops", .context = ""}, Date(750000200)),
      ActivityCorrection::make(TrackingDisposition::excluded, ActivityCategory::personal, std::nullopt,
                               Date(750000300)),
  };
  return observation;
}

Observation roundTrip(const Observation& observation) {
  return Observation::fromJson(StrictJson::parse(observation.toJson().dump()));
}

TEST(ObservationJson, RoundTripsWithOptionalsAbsentAndPresent) {
  EXPECT_EQ(roundTrip(newObservation()), newObservation());
  EXPECT_EQ(roundTrip(fullObservation()), fullObservation());
}

TEST(ObservationJson, NewObservationWritesOnlyItsFieldsAndZeroAttempts) {
  const Json json = newObservation().toJson();
  for (const char* key : {"classification", "priorClassifications", "processingRevision", "failure",
                          "nextAttempt", "corrections", "screenshot"}) {
    EXPECT_FALSE(json.contains(key)) << key;
  }
  EXPECT_EQ(json.at("attempts"), Json(0));
  EXPECT_TRUE(json.at("attempts").is_number_integer());
  EXPECT_EQ(json.at("id"), Json(fixedID.string()));
  EXPECT_EQ(json.at("disposition"), Json("review"));
  EXPECT_EQ(json.at("start"), Json(750000000.5));
}

struct StrictCase {
  const char* name;
  std::function<void(Json&)> change;
  bool readable;
};

TEST(ObservationJson, ReadsStrictly) {
  const StrictCase cases[] = {
      {"attempts missing", [](Json& j) { j.erase("attempts"); }, false},
      {"attempts fractional", [](Json& j) { j["attempts"] = 1.5; }, false},
      {"attempts as text", [](Json& j) { j["attempts"] = "3"; }, false},
      {"id null", [](Json& j) { j["id"] = nullptr; }, false},
      {"id not a UUID", [](Json& j) { j["id"] = "observation-1"; }, false},
      {"id in lower case", [](Json& j) { j["id"] = "0f8e5b4a-1c2d-4e3f-9a0b-1c2d3e4f5a6b"; }, true},
      {"windowTitle missing", [](Json& j) { j.erase("windowTitle"); }, false},
      {"start as ISO text", [](Json& j) { j["start"] = "2024-10-08T10:00:00Z"; }, false},
      {"disposition in another case", [](Json& j) { j["disposition"] = "Review"; }, false},
      {"screenshot of wrong type", [](Json& j) { j["screenshot"] = 5; }, false},
      {"corrections missing", [](Json& j) { j.erase("corrections"); }, true},
      {"classification null", [](Json& j) { j["classification"] = nullptr; }, true},
      {"nextAttempt null", [](Json& j) { j["nextAttempt"] = nullptr; }, true},
      {"unknown key", [](Json& j) { j["colour"] = "blue"; }, true},
      {"end before start", [](Json& j) { j["end"] = 1.0; }, true},
      {"correction category capitalised", [](Json& j) { j["corrections"][0]["category"] = "Meetings"; },
       false},
      {"correction disposition unknown", [](Json& j) { j["corrections"][1]["disposition"] = "ignored"; },
       false},
      {"correction without at", [](Json& j) { j["corrections"][0].erase("at"); }, false},
      {"classification chooses a non-category",
       [](Json& j) { j["classification"]["category"]["choice"] = "gaming"; }, true},
      {"answer type not choice", [](Json& j) { j["classification"]["context"]["type"] = "scale"; }, true},
      {"probabilities not adding up",
       [](Json& j) { j["classification"]["project"]["probabilities"]["P1"] = 5; }, true},
      {"probability as text", [](Json& j) { j["classification"]["project"]["probabilities"]["P1"] = "0.9"; },
       false},
      {"classification without inputTokens", [](Json& j) { j["classification"].erase("inputTokens"); },
       false},
      {"prior classification unreadable", [](Json& j) { j["priorClassifications"][1].erase("model"); },
       false},
      {"priorClassifications not a list", [](Json& j) { j["priorClassifications"] = Json::object(); }, false},
      {"project snapshot without context",
       [](Json& j) { j["classification"]["projectSnapshot"].erase("context"); }, false},
  };
  for (const StrictCase& c : cases) {
    Json json = fullObservation().toJson();
    c.change(json);
    if (c.readable) {
      EXPECT_NO_THROW(Observation::fromJson(json)) << c.name;
    } else {
      EXPECT_THROW(Observation::fromJson(json), JsonFormatError) << c.name;
    }
  }
}

TEST(ObservationJson, KeepsWhatItReadsUnchecked) {
  Json json = fullObservation().toJson();
  json["classification"]["category"]["choice"] = "gaming";
  json.erase("corrections");
  json["classification"]["sensitive"] = nullptr;
  const Observation observation = Observation::fromJson(json);
  EXPECT_EQ(observation.classification->category.choice, "gaming");
  EXPECT_FALSE(observation.corrections.has_value());
  EXPECT_FALSE(observation.classification->sensitive.has_value());
  EXPECT_EQ(observation.effectiveCategory(), "gaming");
}

TEST(ObservationDuration, NeverNegative) {
  Observation observation = newObservation();
  EXPECT_DOUBLE_EQ(observation.duration(), 15.25);
  observation.end = observation.start - 10;
  EXPECT_EQ(observation.duration(), 0);
}

TEST(ObservationDuration, ClipsToTheCalendarDay) {
  const Calendar utc = Calendar::named("UTC");
  const Date midnight = Date::fromUnix(1709337600);  // 2024-03-02T00:00:00Z
  Observation observation = newObservation();
  observation.start = midnight - 600;  // 23:50
  observation.end = midnight + 1200;   // 00:20
  EXPECT_EQ(observation.duration(observation.start, utc), 600);
  EXPECT_EQ(observation.duration(observation.end, utc), 1200);
  EXPECT_EQ(observation.duration(midnight + 86400 + 1, utc), 0);
  EXPECT_EQ(observation.duration(midnight - 86400 - 1, utc), 0);
}

TEST(ObservationDecisions, AwaitsClassificationOnlyWhileUndecided) {
  const struct {
    const char* name;
    std::function<void(Observation&)> change;
    bool awaits;
  } cases[] = {
      {"fourth attempt", [](Observation& o) { o.attempts = 4; }, true},
      {"fifth attempt", [](Observation& o) { o.attempts = 5; }, false},
      {"empty text", [](Observation& o) { o.text.clear(); }, false},
      {"a moment", [](Observation& o) { o.end = o.start; }, false},
      {"one correction",
       [](Observation& o) {
         o.corrections = fullObservation().corrections;
         o.corrections->pop_back();
       },
       false},
      {"no corrections left", [](Observation& o) { o.corrections.emplace(); }, true},
      {"classified", [](Observation& o) { o.classification = classification(); }, false},
      {"decided", [](Observation& o) { o.disposition = TrackingDisposition::work; }, false},
  };
  for (const auto& c : cases) {
    Observation observation = newObservation();
    c.change(observation);
    EXPECT_EQ(observation.awaitsClassification(), c.awaits) << c.name;
  }
}

TEST(ObservationDecisions, LastCorrectionWins) {
  const std::vector<WorkProject> projects = {{.id = "P1", .name = "Website", .context = ""},
                                             {.id = "P2", .name = "Ops", .context = ""}};
  Observation observation = fullObservation();
  // The later correction has no project: neither the earlier one nor the classification counts.
  EXPECT_EQ(observation.effectiveDisposition(), TrackingDisposition::excluded);
  EXPECT_EQ(observation.effectiveCategory(), "personal");
  EXPECT_EQ(observation.effectiveProjectID(), std::nullopt);
  EXPECT_EQ(observation.effectiveProject(projects), std::nullopt);

  observation.corrections->pop_back();
  EXPECT_EQ(observation.effectiveDisposition(), TrackingDisposition::work);
  EXPECT_EQ(observation.effectiveCategory(), "meetings");
  EXPECT_EQ(observation.effectiveProjectID(), "P2");
  EXPECT_EQ(observation.effectiveProject({})->name, "Ops");
}

TEST(ObservationDecisions, WithoutCorrectionsTheClassificationDecides) {
  const std::vector<WorkProject> projects = {{.id = "P1", .name = "Website", .context = "listed"}};
  Observation observation = newObservation();
  EXPECT_EQ(observation.effectiveCategory(), "unknown");
  EXPECT_EQ(observation.effectiveDisposition(), TrackingDisposition::review);
  EXPECT_EQ(observation.effectiveProjectID(), std::nullopt);

  observation.classification = classification("design", "P1");
  EXPECT_EQ(observation.effectiveCategory(), "design");
  EXPECT_EQ(observation.effectiveProjectID(), "P1");
  EXPECT_EQ(observation.effectiveProject(projects)->context, "listed");
  EXPECT_EQ(observation.effectiveProject({}), std::nullopt);

  observation.classification = classification("design", "none");
  EXPECT_EQ(observation.effectiveProjectID(), std::nullopt);
  EXPECT_EQ(observation.effectiveProject(projects), std::nullopt);
  const WorkProject snapshot{.id = "P9", .name = "Archived", .context = ""};
  observation.classification->projectSnapshot = snapshot;
  EXPECT_EQ(observation.effectiveProject(projects), snapshot);
}

}  // namespace
}  // namespace tallyvane
