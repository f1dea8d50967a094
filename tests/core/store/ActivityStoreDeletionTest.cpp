#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LifecycleTestSupport.h"

namespace tallyvane {
namespace {

namespace fs = std::filesystem;
using namespace tallyvane::testing;
using State = ActivityEpisodeState;

using DeletionTest = LifecycleStoreTest;

TEST_F(DeletionTest, RecordsQueuesAndDropsOutboxItemsOnceEach) {
  put(1, 0, 600);
  put(2, 600, 1200);
  put(3, 1200, 1800);
  const ActivityEpisode a = episodeOf(1, {slice(1, 0, 600)}, State::complete);
  const ActivityEpisode b = episodeOf(2, {slice(2, 600, 1200)}, State::complete);
  const ActivityEpisode c = episodeOf(3, {slice(3, 1200, 1800)}, State::complete);
  putEpisode(a);
  putEpisode(b);
  putEpisode(c);
  const Uuid acknowledgedEarlier = episodeID(7);
  const Uuid unknown = episodeID(8);
  writeRecords({{acknowledgedEarlier, {slice(9, 0, 1)}, true}});
  writeQueue({episodeID(9)});
  const std::vector<Observation> all = store.observations().toVector();
  writeOutbox({ActivityEpisodeSyncItem::make(a, all), ActivityEpisodeSyncItem::make(b, all)});

  for (int round = 0; round < 2; ++round) {
    store.deleteEpisodes({a.id, unknown, a.id, acknowledgedEarlier});
    EXPECT_EQ(records(), (std::vector<DeletedActivityEpisode>{{acknowledgedEarlier, {slice(9, 0, 1)}, true},
                                                              {a.id, a.intervals, false}}));
    EXPECT_EQ(queue(), (std::vector<Uuid>{episodeID(9), a.id, unknown, acknowledgedEarlier}));
    EXPECT_EQ(outboxEpisodes(), std::vector<Uuid>{b.id});
    EXPECT_EQ(episodeIDs(), (std::vector<Uuid>{b.id, c.id}));
    EXPECT_FALSE(fs::exists(folder / "episodes" / (a.id.string() + ".json")));
  }
  // Wholly covered by the record and held by no other episode.
  EXPECT_FALSE(stored(1));
  EXPECT_TRUE(stored(2));
}

TEST_F(DeletionTest, EmptyRequestWritesEveryFileAndFinishesEarlierCoverage) {
  put(1, 0, 300, true);
  writeRecords({{episodeID(1), {slice(1, 0, 300)}, true}});
  store.deleteEpisodes({});
  EXPECT_FALSE(stored(1));
  EXPECT_FALSE(imageExists(1));
  EXPECT_EQ(queue(), std::vector<Uuid>{});
  EXPECT_EQ(outboxEpisodes(), std::vector<Uuid>{});
  EXPECT_EQ(modeOf(folder / "episode-deletions.json"), 0600u);
}

// Observation 1 runs 0-300 (10:00-10:05 in the scenarios); episodes hold slices of it.
TEST(DeletionCoverageTest, AnObservationGoesOnlyWhenDeletedTimeCoversItAndNoEpisodeHoldsIt) {
  struct Case {
    const char* name;
    std::vector<ActivityEpisode> episodes;
    std::vector<std::vector<int>> deletions;  // episode numbers, one request each
    std::vector<bool> storedAfterEach;
  };
  const std::vector<Case> cases = {
      {"still referenced, then covered",
       {episodeOf(1, {slice(1, 0, 180)}), episodeOf(2, {slice(1, 180, 300)})},
       {{1}, {2}},
       {true, false}},
      {"partly covered", {episodeOf(1, {slice(1, 0, 180)})}, {{1}}, {true}},
      {"covered by two deleted episodes",
       {episodeOf(1, {slice(1, 0, 180)}), episodeOf(2, {slice(1, 180, 300)})},
       {{1, 2}},
       {false}},
      {"held by an episode that stays",
       {episodeOf(1, {slice(1, 0, 300)}), episodeOf(2, {slice(1, 0, 300)})},
       {{1}},
       {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder local;
    ActivityStore fresh(local.path());
    fresh.insertCapture(observationAt(1, base, base + 300), std::string("jpeg"));
    fresh.insertCapture(observationAt(2, base + 300, base + 300, TrackingDisposition::idle), std::nullopt);
    for (const ActivityEpisode& episode : c.episodes) {
      AtomicFile::write(local / "episodes" / (episode.id.string() + ".json"),
                        StrictJson::dumpCompact(episode.toJson()));
    }
    for (std::size_t i = 0; i < c.deletions.size(); ++i) {
      std::vector<Uuid> ids;
      for (const int n : c.deletions[i]) {
        ids.push_back(episodeID(n));
      }
      fresh.deleteEpisodes(ids);
      const ObservationList left = fresh.observations();
      const bool present =
          std::any_of(left.begin(), left.end(), [](const Observation& o) { return o.id == idNumber(1); });
      EXPECT_EQ(present, c.storedAfterEach[i]) << "after request " << i;
      EXPECT_EQ(fs::exists(local / "images" / (idNumber(1).string() + ".jpg")), c.storedAfterEach[i]);
      // A zero-length observation that no record mentions is never touched.
      EXPECT_EQ(left.front().id, idNumber(2));
    }
  }
}

TEST(RemoveEpisodesTest, TakesEveryHolderAndQueuesOnlyWhenPropagating) {
  for (const bool propagate : {true, false}) {
    SCOPED_TRACE(propagate);
    TemporaryFolder local;
    ActivityStore fresh(local.path());
    fresh.save(observationAt(1, base, base + 300));
    for (const ActivityEpisode& episode :
         {episodeOf(1, {slice(1, 0, 100)}), episodeOf(2, {slice(1, 100, 300)}),
          episodeOf(3, {slice(2, 300, 400)})}) {
      AtomicFile::write(local / "episodes" / (episode.id.string() + ".json"),
                        StrictJson::dumpCompact(episode.toJson()));
    }
    fresh.removeEpisodes(idNumber(1), propagate);
    fresh.removeEpisodes(idNumber(1), propagate);
    ASSERT_EQ(fresh.episodes().size(), 1u);
    EXPECT_EQ(fresh.episodes().front().id, episodeID(3));
    EXPECT_EQ(namesIn(local / "episodes"), std::vector<std::string>{episodeID(3).string() + ".json"});
    EXPECT_FALSE(fs::exists(local / "deleted-episodes.json"));
    if (propagate) {
      EXPECT_EQ(StrictJson::parse(contentOf(local / "episode-deletions.json")),
                Json::array({episodeID(1).string(), episodeID(2).string()}));
    } else {
      EXPECT_FALSE(fs::exists(local / "episode-deletions.json"));
    }
  }
}

TEST_F(DeletionTest, MarkPrivateKeepsOnlyIdentityAndTimes) {
  put(1, 0, 300, true);
  putEpisode(episodeOf(1, {slice(1, 0, 300)}));
  store.markPrivate(idNumber(99));
  EXPECT_EQ(store.observations().size(), 1u);

  store.markPrivate(idNumber(1));
  const Observation blank = store.observations().front();
  Observation expected;
  expected.id = idNumber(1);
  expected.start = Date(base);
  expected.end = Date(base + 300);
  expected.application = "Private activity";
  expected.disposition = TrackingDisposition::privateActivity;
  EXPECT_EQ(blank, expected);
  EXPECT_EQ(Observation::fromJson(
                StrictJson::parse(contentOf(folder / "records" / (idNumber(1).string() + ".json")))),
            expected);
  EXPECT_FALSE(imageExists(1));
  EXPECT_TRUE(store.episodes().empty());
  EXPECT_EQ(queue(), std::vector<Uuid>{episodeID(1)});
}

TEST_F(DeletionTest, DeletingAnObservationWhoseRecordIsGoneFailsAndKeepsItCached) {
  const Observation observation = put(1, 0, 300, true);
  putEpisode(episodeOf(1, {slice(1, 0, 300)}));
  store.observations();
  fs::remove(folder / "records" / (idNumber(1).string() + ".json"));
  EXPECT_EQ(fileFailureOf([&] { store.deleteObservation(observation, false); }),
            FileError::Code::fileNoSuchFile);
  EXPECT_TRUE(stored(1));
  EXPECT_TRUE(store.episodes().empty());
  EXPECT_FALSE(imageExists(1));
}

TEST_F(DeletionTest, AFileThatCannotBeLookedUpIsNeverTakenForAbsent) {
  putEpisode(episodeOf(2, {slice(2, 0, 10)}));
  EXPECT_EQ(store.episodes().size(), 1u);

  // A screenshot name longer than the system allows cannot be looked up.
  Observation odd = observationAt(1, base, base + 50);
  odd.screenshot = std::string(300, 'o') + ".jpg";
  store.save(odd);
  EXPECT_EQ(fileFailureOf([&] { store.markPrivate(idNumber(1)); }), FileError::Code::fileReadUnknown);

  // The episodes' folder replaced by a file: the episode file cannot be looked up either.
  fs::remove_all(folder / "episodes");
  writePlain(folder / "episodes", "not a folder");
  try {
    store.deleteEpisodes({episodeID(2)});
    ADD_FAILURE() << "the deletion reported success";
  } catch (const FileError& error) {
    EXPECT_EQ(error.systemError(), ENOTDIR);
  }
}

TEST_F(DeletionTest, ScreenshotNamesOutsideImagesNeverRemoveAnything) {
  writePlain(folder / "outside.jpg", "x");
  writePlain(folder / "records" / "x.jpg", "x");
  for (const std::string name : {"..", ".", "../outside.jpg", "../records/x.jpg", ""}) {
    Observation observation = observationAt(1, base, base + 10);
    observation.screenshot = name;
    store.save(observation);
    store.deleteObservation(observation, false);
  }
  EXPECT_TRUE(fs::exists(folder / "outside.jpg"));
  EXPECT_TRUE(fs::exists(folder / "records" / "x.jpg"));
  EXPECT_TRUE(fs::is_directory(folder / "images"));
}

TEST_F(DeletionTest, PrunesOnlyAcknowledgedRecordsThatEndedBeforeTheCutoffWithNothingStored) {
  store.pruneDeletedEpisodes(Date(base));
  EXPECT_EQ(records(), std::vector<DeletedActivityEpisode>{});

  put(5, 0, 10);
  const std::vector<DeletedActivityEpisode> before = {
      {episodeID(1), {slice(1, 0, 99)}, true},                   // one second before: dropped
      {episodeID(2), {slice(2, 0, 100)}, true},                  // ends at the cutoff
      {episodeID(3), {slice(3, 0, 50)}, false},                  // unacknowledged
      {episodeID(4), {slice(4, 0, 20), slice(5, 0, 10)}, true},  // observation 5 still stored
      {episodeID(6), {}, true},                                  // no intervals: the distant past
  };
  writeRecords(before);
  store.pruneDeletedEpisodes(Date(base + 100));
  EXPECT_EQ(records(), (std::vector<DeletedActivityEpisode>{before[1], before[2], before[3]}));
}

}  // namespace
}  // namespace tallyvane
