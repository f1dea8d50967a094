#include "activity/ActivityEpisode.h"

#include <gtest/gtest.h>

#include "EpisodeFixtures.h"
#include "activity/DayCalendarItem.h"

namespace tallyvane {
namespace {

using namespace episodefixtures;

static_assert(DayCalendarItem<ActivityEpisode>);

ActivityEpisode fullEpisode() {
  ActivityEpisode e =
      episode(id(1), {{id(2), utc(10, 0, 0.25), utc(10, 0, 20.5)}}, ActivityEpisodeState::complete);
  e.revision = std::string(64, 'a');
  e.result =
      ActivityEpisodeResult{"Title", "Summary", {id(2), id(3)}, "model-1", "v3", 120, 40, utc(10, 30, 0.125)};
  e.attempts = 2;
  e.nextAttempt = utc(11, 0);
  e.retryKind = ActivityEpisodeRetryKind::availability;
  e.syncedFingerprint = "f00d";
  return e;
}

TEST(ActivityEpisodeTest, WithoutSlicesItStandsAtTheDistantPast) {
  const ActivityEpisode e = episode(id(1), {});
  EXPECT_EQ(e.start(), Date::distantPast());
  EXPECT_EQ(e.end(), Date::distantPast());
  EXPECT_EQ(e.duration(), 0);
  EXPECT_TRUE(e.observationIDs().empty());
}

TEST(ActivityEpisodeTest, ComputedMembersCountSharedTimeOnceAndListObservationsByFirstSlice) {
  const Uuid a = id(0xA);
  const Uuid b = id(0xB);
  // Out of time order, touching, and with an overlap and an empty slice.
  const ActivityEpisode e = episode(id(1), {{a, utc(10, 0, 35), utc(10, 0, 50)},
                                            {b, utc(10, 0, 20), utc(10, 0, 35)},
                                            {a, utc(10, 0, 0), utc(10, 0, 20)},
                                            {b, utc(10, 0, 40), utc(10, 0, 45)},
                                            {b, utc(10, 0, 55), utc(10, 0, 55)}});
  EXPECT_EQ(e.observationIDs(), (std::vector<Uuid>{a, b}));
  EXPECT_EQ(e.duration(), 50);
  EXPECT_EQ(e.start(), utc(10, 0, 0));
  EXPECT_EQ(e.end(), utc(10, 0, 55));
}

TEST(ActivityEpisodeTest, EnumerationsReadOnlyTheirExactTexts) {
  EXPECT_EQ(ActivityEpisodeStates::fromRawValue("queued"), ActivityEpisodeState::queued);
  EXPECT_EQ(ActivityEpisodeStates::rawValue(ActivityEpisodeState::generating), "generating");
  EXPECT_FALSE(ActivityEpisodeStates::fromRawValue("Queued"));
  EXPECT_EQ(ActivityEpisodeRetryKinds::fromRawValue("processing"), ActivityEpisodeRetryKind::processing);
  EXPECT_FALSE(ActivityEpisodeRetryKinds::fromRawValue("transport "));
}

TEST(ActivityEpisodeTest, JsonRoundTripKeepsEveryFieldAndWritesNoAbsentKeys) {
  const ActivityEpisode full = fullEpisode();
  EXPECT_EQ(ActivityEpisode::fromJson(StrictJson::parse(StrictJson::dumpCompact(full.toJson()))), full);

  const ActivityEpisode fresh = episode(id(1), {{id(2), utc(10, 0), utc(10, 1)}});
  const Json json = fresh.toJson();
  for (const char* key : {"revision", "result", "nextAttempt", "retryKind", "syncedFingerprint"}) {
    EXPECT_FALSE(json.contains(key)) << key;
  }
  EXPECT_EQ(json.at("attempts"), 0);
  EXPECT_EQ(json.at("id"), id(1).string());
  EXPECT_EQ(json.at("intervals").at(0).at("observationID"), id(2).string());
  EXPECT_TRUE(full.toJson().at("result").contains("referencedObservationIDs"));
  EXPECT_EQ(ActivityEpisode::fromJson(json), fresh);
}

TEST(ActivityEpisodeTest, ReadingIsStrict) {
  const Json good = fullEpisode().toJson();
  struct Case {
    const char* name;
    Json json;
    bool readable;
  };
  auto with = [&](auto change) {
    Json copy = good;
    change(copy);
    return copy;
  };
  const std::vector<Case> cases = {
      {"unknown key ignored", with([](Json& j) { j["extra"] = 1; }), true},
      {"null optionals read as absent", with([](Json& j) {
         for (const char* key : {"revision", "result", "nextAttempt", "retryKind", "syncedFingerprint"}) {
           j[key] = nullptr;
         }
       }),
       true},
      {"lower-case id", with([](Json& j) { j["id"] = "a0000000-0000-0000-0000-00000000000a"; }), true},
      {"no attempts", with([](Json& j) { j.erase("attempts"); }), false},
      {"null attempts", with([](Json& j) { j["attempts"] = nullptr; }), false},
      {"fractional attempts", with([](Json& j) { j["attempts"] = 1.5; }), false},
      {"capitalised state", with([](Json& j) { j["state"] = "Queued"; }), false},
      {"unknown retry kind", with([](Json& j) { j["retryKind"] = "network"; }), false},
      {"bad id", with([](Json& j) { j["id"] = "not-a-uuid"; }), false},
      {"intervals not an array", with([](Json& j) { j["intervals"] = Json::object(); }), false},
      {"slice without end", with([](Json& j) { j["intervals"][0].erase("end"); }), false},
      {"slice start as text", with([](Json& j) { j["intervals"][0]["start"] = "0"; }), false},
      {"result without generatedAt", with([](Json& j) { j["result"].erase("generatedAt"); }), false},
      {"result with service spelling", with([](Json& j) {
         j["result"]["referencedObservationIds"] = j["result"]["referencedObservationIDs"];
         j["result"].erase("referencedObservationIDs");
       }),
       false},
      {"revision as number", with([](Json& j) { j["revision"] = 7; }), false},
      {"not an object", Json::array(), false},
  };
  for (const Case& c : cases) {
    if (c.readable) {
      EXPECT_NO_THROW(ActivityEpisode::fromJson(c.json)) << c.name;
    } else {
      EXPECT_THROW(ActivityEpisode::fromJson(c.json), JsonFormatError) << c.name;
    }
  }
}

TEST(ActivityEpisodeTest, AnyBookkeepingChangeMakesADifferentEpisode) {
  const ActivityEpisode base = fullEpisode();
  std::vector<ActivityEpisode> changed(4, base);
  changed[0].syncedFingerprint.reset();
  changed[1].nextAttempt = utc(11, 1);
  changed[2].result->generatedAt = utc(10, 30, 0.25);
  changed[3].intervals[0].end = utc(10, 0, 21);
  for (const ActivityEpisode& e : changed) {
    EXPECT_NE(e, base);
  }
  EXPECT_EQ(fullEpisode(), base);
}

}  // namespace
}  // namespace tallyvane
