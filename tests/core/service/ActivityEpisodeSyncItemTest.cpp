#include "service/ActivityEpisodeSyncItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServiceTesting.h"
#include "evidence/ScreenText.h"
#include "service/ActivityEpisodeSyncRequest.h"
#include "support/NumberedUuid.h"

namespace tallyvane {
namespace {

using Kind = TallyvaneAPIError::Kind;
using testing::apiErrorKindOf;

const std::string projectA = "0A1B2C3D-0000-4000-8000-00000000000A";
const std::string projectB = "0b1b2c3d-0000-4000-8000-00000000000b";

Uuid uuid(int n) {
  return numberedUuid(n);
}

// Builds episodes slice by slice: each slice gets its own observation of the given seconds.
class SyncItemBuilder {
 public:
  SyncItemBuilder& slice(double seconds, std::string application, std::string bundle = "",
                         std::string category = "development", std::string project = "none") {
    const int n = static_cast<int>(observations.size()) + 1;
    Observation observation =
        Observation::make(Date(at), Date(at + seconds), std::move(application), std::move(bundle), "Title",
                          "text", std::nullopt, TrackingDisposition::work, [n] { return uuid(n); });
    observation.classification =
        Classification::make("m", ChoiceAnswer(std::move(category), {}, 1), ChoiceAnswer("focused", {}, 1),
                             ChoiceAnswer(std::move(project), {}, 1), std::nullopt, 1, Date(0));
    episode.intervals.push_back({observation.id, Date(at), Date(at + seconds)});
    observations.push_back(std::move(observation));
    at += seconds;
    return *this;
  }

  ActivityEpisodeSyncItem build() const { return ActivityEpisodeSyncItem::make(episode, observations); }

  double at = 1'000;
  std::vector<Observation> observations;
  ActivityEpisode episode = [] {
    ActivityEpisode e = ActivityEpisode::make(uuid(200), {}, ActivityEpisodeState::complete);
    e.revision = "rev-1";
    e.result =
        ActivityEpisodeResult{"Release notes", "Edited the release notes.", {}, "m", "v", 1, 1, Date(0)};
    return e;
  }();
};

TEST(ActivityEpisodeSyncItemTest, WritesTheLeadingCategoryProjectAndApplications) {
  SyncItemBuilder b;
  b.slice(60, "Editor", "org.example.editor", "development", projectA)
      .slice(60, "Browser", "org.example.browser", "design", projectB)
      .slice(30, "Editor", "org.example.editor", "design", projectA)
      .slice(45, "", "org.example.blank", "writing", "none");
  const ActivityEpisodeSyncItem item = b.build();
  EXPECT_EQ(item.toJson(), (Json{
                               {"episodeId", uuid(200).string()},
                               {"revision", "rev-1"},
                               {"start", "2001-01-01T00:16:40.000Z"},
                               {"end", "2001-01-01T00:19:55.000Z"},
                               {"title", "Release notes"},
                               {"summary", "Edited the release notes."},
                               {"category", "design"},
                               {"projectId", "0a1b2c3d-0000-4000-8000-00000000000a"},
                               {"applications", {"Editor", "Browser"}},
                               {"applicationIds", {"org.example.editor", "org.example.browser"}},
                           }));
  EXPECT_EQ(b.episode.intervals.size(), 4u);
}

TEST(ActivityEpisodeSyncItemTest, CategoryAndProjectRules) {
  // Equal seconds: the smaller key wins; a category outside the known keys counts as "unknown".
  EXPECT_EQ(
      SyncItemBuilder().slice(60, "A", "", "development").slice(60, "A", "", "design").build().category(),
      "design");
  EXPECT_EQ(SyncItemBuilder().slice(60, "A", "", "coding").slice(30, "A", "", "Design").build().category(),
            "unknown");
  // Identifiers that differ only in case add up under the lower-cased one.
  const std::string upperB = "0B1B2C3D-0000-4000-8000-00000000000B";
  EXPECT_EQ(SyncItemBuilder()
                .slice(50, "A", "", "design", projectA)
                .slice(30, "A", "", "design", projectB)
                .slice(30, "A", "", "design", upperB)
                .build()
                .projectId(),
            projectB);
  // Identifiers that are not UUIDs contribute nothing; with none left the key is left out.
  SyncItemBuilder corrected;
  corrected.slice(60, "A", "", "design", "website");
  corrected.observations[0].corrections = std::vector{ActivityCorrection::make(
      TrackingDisposition::work, ActivityCategory::sales, WorkProject{"p-1", "Site", ""}, Date(0))};
  const ActivityEpisodeSyncItem item = corrected.build();
  EXPECT_EQ(item.category(), "sales");
  EXPECT_EQ(item.projectId(), std::nullopt);
  EXPECT_FALSE(item.toJson().contains("projectId"));
}

TEST(ActivityEpisodeSyncItemTest, KeepsTwelveApplicationsWithTheirLeadingIdentifiers) {
  SyncItemBuilder b;
  for (int i = 0; i < 11; ++i) {
    b.slice(100 + i, "App " + std::string(1, static_cast<char>('a' + i)));
  }
  b.slice(50, "Tie-A").slice(50, "Tie-B");  // the greater name of the tie is dropped
  const ActivityEpisodeSyncItem twelve = b.build();
  ASSERT_EQ(twelve.applications().size(), 12u);
  EXPECT_EQ(twelve.applications().front(), "App k");
  EXPECT_EQ(twelve.applications().back(), "Tie-A");
  EXPECT_EQ(twelve.applicationIds(), std::vector<std::optional<std::string>>(12));

  const ActivityEpisodeSyncItem ids = SyncItemBuilder()
                                          .slice(10, "Editor", "org.b.editor")
                                          .slice(10, "Editor", "org.a.editor")
                                          .slice(30, "Viewer", "org.z.viewer")
                                          .slice(20, "Viewer", "org.a.viewer")
                                          .slice(15, "Viewer", "org.a.viewer")
                                          .slice(5, "Notes", "org.example notes")
                                          .build();
  EXPECT_EQ(ids.applications(), (std::vector<std::string>{"Viewer", "Editor", "Notes"}));
  EXPECT_EQ(ids.applicationIds(),
            (std::vector<std::optional<std::string>>{"org.a.viewer", "org.a.editor", std::nullopt}));
}

TEST(ActivityEpisodeSyncItemTest, RedactsBeforeCutting) {
  SyncItemBuilder b;
  b.slice(60, "Editor");
  b.episode.result->title = "Paid with 4111 1111 1111 1111";
  EXPECT_EQ(b.build().title(), "Paid with [redacted card number]");
  b.episode.result->title = std::string(450, 't');
  EXPECT_EQ(b.build().title(), std::string(400, 't'));
  // A card number across the budget's edge must not leave its first digits behind.
  b.episode.result->title = std::string(390, 't') + " 4111111111111111";
  EXPECT_EQ(b.build().title(), std::string(390, 't') + " [redacted");
  b.episode.result->summary = std::string(2'390, 's') + " 4111111111111111";
  EXPECT_EQ(b.build().summary(), std::string(2'390, 's') + " [redacted");
  // Application names are redacted and cut too (multi-byte characters stay whole).
  SyncItemBuilder names;
  names.slice(60, std::string(255, 'x') + "\u00e9").slice(30, "4111111111111111");
  EXPECT_EQ(names.build().applications(),
            (std::vector<std::string>{std::string(255, 'x'), std::string(ScreenText::redactedCardNumber)}));
}

TEST(ActivityEpisodeSyncItemTest, RefusesEpisodesThatCannotBeSynced) {
  const auto refused = [](auto change) {
    SyncItemBuilder b;
    b.slice(60, "Editor");
    change(b);
    return apiErrorKindOf([&] { b.build(); });
  };
  EXPECT_EQ(refused([](SyncItemBuilder&) {}), std::nullopt);
  EXPECT_EQ(refused([](SyncItemBuilder& b) { b.episode.state = ActivityEpisodeState::generating; }),
            Kind::invalidRequest);
  EXPECT_EQ(refused([](SyncItemBuilder& b) { b.episode.result.reset(); }), Kind::invalidRequest);
  EXPECT_EQ(refused([](SyncItemBuilder& b) { b.episode.revision.reset(); }), Kind::invalidRequest);
  EXPECT_EQ(refused([](SyncItemBuilder& b) { b.episode.intervals.clear(); }), Kind::invalidRequest);
  EXPECT_EQ(refused([](SyncItemBuilder& b) { b.episode.intervals[0].end = b.episode.intervals[0].start; }),
            Kind::invalidRequest);
  EXPECT_EQ(refused([](SyncItemBuilder& b) { b.observations.clear(); }), Kind::invalidRequest);
  EXPECT_EQ(refused([](SyncItemBuilder& b) { b.observations.push_back(b.observations[0]); }),
            Kind::invalidRequest);
}

TEST(ActivityEpisodeSyncItemTest, FingerprintFollowsWhatTheServiceSees) {
  SyncItemBuilder b;
  b.slice(60, "Editor", "org.example.editor", "design", projectA).slice(30, "Browser");
  const std::string original = b.build().fingerprint();
  EXPECT_EQ(original.size(), 64u);
  EXPECT_EQ(original.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(b.build().fingerprint(), original);

  b.episode.result->summary = "Paid with 4111 1111 1111 1111.";
  const std::string withCard = b.build().fingerprint();
  b.episode.result->summary = "Paid with 5555 5555 5555 4444.";
  EXPECT_EQ(b.build().fingerprint(), withCard);
  EXPECT_NE(withCard, original);

  const auto changed = [&](auto change) {
    SyncItemBuilder copy = b;
    change(copy);
    return copy.build().fingerprint() != b.build().fingerprint();
  };
  EXPECT_TRUE(changed([](SyncItemBuilder& c) { c.episode.result->summary += " Again."; }));
  EXPECT_TRUE(
      changed([](SyncItemBuilder& c) { c.episode.intervals[1].end = c.episode.intervals[1].end + 60; }));
  EXPECT_TRUE(changed([](SyncItemBuilder& c) { c.observations[0].classification->project.choice = "none"; }));
  EXPECT_TRUE(changed([](SyncItemBuilder& c) { c.episode.revision = "rev-2"; }));
  // Evidence the item does not carry leaves the fingerprint alone.
  EXPECT_FALSE(changed([](SyncItemBuilder& c) { c.observations[0].text = "other"; }));
}

TEST(ActivityEpisodeSyncItemTest, ReadsStoredItemsAsStored) {
  const Json stored = {
      {"episodeId", "0a1b2c3d-0000-4000-8000-00000000000a"},
      {"revision", "r"},
      {"start", "x"},
      {"end", "y"},
      {"title", "4111 1111 1111 1111"},
      {"summary", ""},
      {"category", "anything"},
      {"projectId", nullptr},
      {"applications", {"A", "B"}},
  };
  const ActivityEpisodeSyncItem item = ActivityEpisodeSyncItem::fromJson(stored);
  EXPECT_EQ(item.episodeId().string(), projectA);
  EXPECT_EQ(item.title(), "4111 1111 1111 1111");
  EXPECT_EQ(item.projectId(), std::nullopt);
  EXPECT_EQ(item.applicationIds(), std::vector<std::optional<std::string>>(2));

  Json mismatched = stored;
  mismatched["applicationIds"] = {"a", nullptr, "c"};
  EXPECT_EQ(ActivityEpisodeSyncItem::fromJson(mismatched).applicationIds(),
            std::vector<std::optional<std::string>>(2));
  mismatched["applicationIds"] = {"a", nullptr};
  EXPECT_EQ(ActivityEpisodeSyncItem::fromJson(mismatched).applicationIds(),
            (std::vector<std::optional<std::string>>{"a", std::nullopt}));

  for (const char* key :
       {"episodeId", "revision", "start", "end", "title", "summary", "category", "applications"}) {
    Json broken = stored;
    broken.erase(key);
    EXPECT_THROW(ActivityEpisodeSyncItem::fromJson(broken), JsonFormatError) << key;
    broken[key] = 1;
    EXPECT_THROW(ActivityEpisodeSyncItem::fromJson(broken), JsonFormatError) << key;
  }
  Json wrongIds = stored;
  wrongIds["applicationIds"] = 3;
  EXPECT_THROW(ActivityEpisodeSyncItem::fromJson(wrongIds), JsonFormatError);

  const ActivityEpisodeSyncItem built = SyncItemBuilder().slice(60, "Editor", "org.example.editor").build();
  EXPECT_EQ(ActivityEpisodeSyncItem::fromJson(built.toJson()).fingerprint(), built.fingerprint());
}

TEST(ActivityEpisodeSyncRequestTest, WritesBothListsAlways) {
  EXPECT_EQ(ActivityEpisodeSyncRequest{}.toJson().dump(), R"({"deletedEpisodeIds":[],"episodes":[]})");
  const ActivityEpisodeSyncItem item = SyncItemBuilder().slice(60, "Editor").build();
  const Json json = ActivityEpisodeSyncRequest{{item}, {uuid(9)}}.toJson();
  EXPECT_EQ(json["episodes"], Json::array({item.toJson()}));
  EXPECT_EQ(json["deletedEpisodeIds"], Json::array({"00000000-0000-0000-0000-000000000009"}));
}

}  // namespace
}  // namespace tallyvane
