#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LifecycleTestSupport.h"
#include "foundation/Calendar.h"

namespace tallyvane {
namespace {

namespace fs = std::filesystem;
using namespace tallyvane::testing;
using State = ActivityEpisodeState;

constexpr std::int64_t plenty = 500'000'000;

using RetentionTest = LifecycleStoreTest;

TEST_F(RetentionTest, TheSweepRunsOncePerRulesVersionAndQueuesTheRemovalOfItsEpisodes) {
  struct Case {
    std::optional<std::string> marker;
    bool sweeps;
  };
  for (const Case& c : {Case{std::nullopt, true}, Case{"1", false}, Case{"1\n", true}, Case{"2", true}}) {
    SCOPED_TRACE(c.marker.value_or("(none)"));
    TemporaryFolder local;
    ActivityStore fresh(local.path());
    Observation vault = observationAt(1, base, base + 60);
    vault.bundleIdentifier = "com.bitwarden.desktop";
    Observation blank = observationAt(2, base + 60, base + 120);
    blank.bundleIdentifier = "";
    fresh.insertCapture(vault, std::string("jpeg"));
    fresh.save(blank);
    const ActivityEpisode held = episodeOf(1, {slice(1, 0, 60), slice(2, 60, 120)});
    AtomicFile::write(local / "episodes" / (held.id.string() + ".json"),
                      StrictJson::dumpCompact(held.toJson()));
    if (c.marker) {
      writePlain(local / "sensitive-activity-policy", *c.marker);
    }

    fresh.removeSensitiveActivity();
    EXPECT_EQ(fresh.observations().size(), c.sweeps ? 1u : 2u);
    EXPECT_EQ(fresh.observations().back().id, c.sweeps ? idNumber(2) : idNumber(1));
    EXPECT_EQ(fs::exists(local / "images" / (idNumber(1).string() + ".jpg")), !c.sweeps);
    EXPECT_EQ(fresh.episodes().empty(), c.sweeps);
    EXPECT_EQ(fs::exists(local / "episode-deletions.json"), c.sweeps);
    EXPECT_EQ(contentOf(local / "sensitive-activity-policy"), c.sweeps ? "1" : *c.marker);
    if (c.sweeps) {
      EXPECT_EQ(modeOf(local / "sensitive-activity-policy"), 0600u);
    }
  }
}

TEST_F(RetentionTest, PruneArchivesThenDeletesOldActivityWithoutTellingTheService) {
  const Date cutoff(base + 1000);
  put(1, 0, 300, true);
  put(2, 300, 999, true);   // ends one second before the cutoff
  put(3, 999, 1000, true);  // ends at the cutoff
  put(4, 1000, 1200, true);
  putEpisode(episodeOf(1, {slice(1, 0, 300)}, State::complete));
  putEpisode(episodeOf(3, {slice(3, 999, 1000), slice(4, 1000, 1200)}, State::queued));

  store.prune(cutoff, plenty);

  EXPECT_EQ(store.observations().size(), 2u);
  EXPECT_TRUE(stored(3) && stored(4));
  EXPECT_EQ(namesIn(folder / "images"),
            (std::vector<std::string>{idNumber(3).string() + ".jpg", idNumber(4).string() + ".jpg"}));
  EXPECT_EQ(episodeIDs(), std::vector<Uuid>{episodeID(3)});
  EXPECT_EQ(outboxEpisodes(), std::vector<Uuid>{episodeID(1)});
  EXPECT_FALSE(fs::exists(folder / "episode-deletions.json"));
  EXPECT_EQ(records(), std::vector<DeletedActivityEpisode>{});
}

// An observation set aside as damaged leaves its episode undescribable: retention goes on without
// archiving that one, and the old episode goes even though no observation is left to take it.
TEST_F(RetentionTest, AnEpisodeMissingAnObservationDoesNotStopRetention) {
  const Date cutoff(base + 1000);
  put(1, 0, 100);
  put(2, 100, 200);
  put(3, 1000, 1100);
  putEpisode(episodeOf(1, {slice(1, 0, 100)}, State::complete));
  putEpisode(episodeOf(2, {slice(2, 100, 200)}, State::complete));
  putEpisode(episodeOf(3, {slice(3, 1000, 1100)}, State::complete));
  writePlain(folder / "records" / (idNumber(1).string() + ".json"), "{");

  ActivityStore reopened(folder.path());
  reopened.prune(cutoff, plenty);
  EXPECT_EQ(outboxEpisodes(), std::vector<Uuid>{episodeID(2)});
  std::vector<Uuid> left;
  for (const ActivityEpisode& episode : reopened.episodes()) {
    left.push_back(episode.id);
  }
  EXPECT_EQ(left, std::vector<Uuid>{episodeID(3)});
  EXPECT_EQ(namesIn(folder / "episodes"), std::vector<std::string>{episodeID(3).string() + ".json"});
  EXPECT_EQ(reopened.observations().size(), 1u);
}

// An episode that holds time on both sides of the cutoff keeps all of its observations: removing
// its old part would leave its newer time without an episode, and reconciliation would gather it
// into a new one, closing the live episode early.
TEST_F(RetentionTest, AnEpisodeStraddlingTheCutoffKeepsItsOldObservations) {
  const Calendar utc = Calendar::utc();
  const double week = 604800;
  const double cutoff = 10000;
  put(1, cutoff - 3000, cutoff - 2700);  // an old episode of its own
  store.reconcileEpisodes(Date(base + cutoff - 2600), true, utc);
  put(2, cutoff - 600, cutoff - 60);
  put(3, cutoff - 60, cutoff + 240);
  store.reconcileEpisodes(Date(base + cutoff + 250), true, utc);
  put(4, cutoff + week - 100, cutoff + week - 10);
  const Date now(base + cutoff + week);
  store.reconcileEpisodes(now, false, utc);

  const std::vector<ActivityEpisode> before = store.episodes().toVector();
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(before[1].observationIDs(), (std::vector<Uuid>{idNumber(2), idNumber(3)}));
  ASSERT_EQ(before[2].state, State::collecting);

  store.prune(Date(base + cutoff), plenty);
  store.reconcileEpisodes(now, false, utc);

  EXPECT_EQ(store.episodes(), (std::vector<ActivityEpisode>{before[1], before[2]}));
  EXPECT_FALSE(stored(1));
  EXPECT_TRUE(stored(2) && stored(3) && stored(4));
}

TEST_F(RetentionTest, ImagesNoKeptObservationNamesAreRemovedWhateverTheyAre) {
  put(1, 100, 200, true);
  put(2, 0, 100, true);  // pruned
  writePlain(folder / "images" / ".hidden", "x");
  writePlain(folder / "images" / "stray.jpg", "x");
  fs::create_directory(folder / "images" / "sub");
  writePlain(folder / "images" / "sub" / "inside.jpg", "x");
  writePlain(folder / "outside.jpg", "keep");
  fs::create_symlink(folder / "outside.jpg", folder / "images" / "link.jpg");
  fs::create_directory_symlink(folder / "records", folder / "images" / "records-link");

  store.prune(Date(base + 150), plenty);
  EXPECT_EQ(namesIn(folder / "images"), std::vector<std::string>{idNumber(1).string() + ".jpg"});
  EXPECT_EQ(contentOf(folder / "outside.jpg"), "keep");
  EXPECT_TRUE(stored(1));
  EXPECT_EQ(namesIn(folder / "records").size(), 1u);
}

TEST_F(RetentionTest, RefusesALinkInPlaceOfImages) {
  put(1, 100, 200, true);
  TemporaryFolder elsewhere;
  writePlain(elsewhere / "keep.jpg", "x");
  fs::remove_all(folder / "images");
  fs::create_directory_symlink(elsewhere.path(), folder / "images");
  EXPECT_EQ(fileFailureOf([&] { store.prune(Date(base + 150), plenty); }),
            FileError::Code::fileWriteInvalidFileName);
  EXPECT_EQ(namesIn(elsewhere.path()), std::vector<std::string>{"keep.jpg"});
}

TEST_F(RetentionTest, AScreenshotThatCannotBeLookedUpStopsTheBudgetWalk) {
  // A name longer than the system allows cannot be looked up. That is no proof that the file is
  // gone, and the walk must not drop a newer screenshot in its place.
  Observation odd = observationAt(1, base, base + 50);
  odd.screenshot = std::string(300, 'o') + ".jpg";
  store.save(odd);
  put(2, 100, 150, true);
  EXPECT_EQ(fileFailureOf([&] { store.prune(Date(base), 50); }), FileError::Code::fileReadUnknown);
  EXPECT_TRUE(imageExists(2));
}

TEST_F(RetentionTest, DamagedFilesGoOnceOlderThanTheCutoff) {
  writePlain(folder / "records" / "old.json", "{");
  writePlain(folder / "episodes" / "recent.json", "{");
  EXPECT_TRUE(store.observations().empty());
  EXPECT_TRUE(store.episodes().empty());
  const auto writtenAt = [&](const std::string& name, Date when) {
    const timespec time{static_cast<time_t>(when.unixSeconds()), 0};
    const timespec times[2] = {time, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "damaged" / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  };
  writtenAt("old.json", Date(base - 1));
  writtenAt("recent.json", Date(base));
  store.prune(Date(base), plenty);
  EXPECT_EQ(namesIn(folder / "damaged"), std::vector<std::string>{"recent.json"});
}

// Kept observations listed oldest first with the image each names and that image's size (none:
// no screenshot; a negative size: the file is missing).
TEST(RetentionBudgetTest, DropsTheOldestScreenshotsUntilTheImagesFit) {
  struct Shot {
    std::optional<std::string> name;
    int size;
  };
  struct Case {
    const char* what;
    std::vector<Shot> shots;
    std::int64_t budget;
    std::vector<bool> keepsName;
  };
  const std::vector<Case> cases = {
      {"exactly the budget", {{"a.jpg", 100}, {"b.jpg", 100}, {"c.jpg", 100}}, 300, {true, true, true}},
      {"one byte over", {{"a.jpg", 100}, {"b.jpg", 100}, {"c.jpg", 100}}, 299, {false, true, true}},
      {"zero", {{"a.jpg", 100}, {std::nullopt, 0}, {"c.jpg", 1}}, 0, {false, false, false}},
      {"shared file counts once", {{"s.jpg", 100}, {"s.jpg", 100}, {"c.jpg", 100}}, 150, {false, true, true}},
      {"shared file walked past",
       {{"s.jpg", 100}, {"s.jpg", 100}, {"c.jpg", 100}},
       50,
       {false, false, false}},
      {"missing file", {{"gone.jpg", -1}, {"b.jpg", 100}, {"c.jpg", 100}}, 150, {false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder local;
    ActivityStore store(local.path());
    for (std::size_t i = 0; i < c.shots.size(); ++i) {
      Observation observation = observationAt(static_cast<int>(i) + 1, base + 100.0 * static_cast<double>(i),
                                              base + 100.0 * static_cast<double>(i) + 50);
      observation.screenshot = c.shots[i].name;
      store.save(observation);
      if (c.shots[i].name && c.shots[i].size >= 0) {
        writePlain(local / "images" / *c.shots[i].name,
                   std::string(static_cast<std::size_t>(c.shots[i].size), 'j'));
      }
    }
    store.prune(Date(base), c.budget);
    const std::vector<Observation> left = withText(store);
    ASSERT_EQ(left.size(), c.shots.size());
    std::set<std::string> droppedNames;
    for (std::size_t i = 0; i < c.shots.size(); ++i) {
      if (!c.keepsName[i] && c.shots[i].name) {
        droppedNames.insert(*c.shots[i].name);
      }
    }
    for (std::size_t i = 0; i < c.shots.size(); ++i) {
      const Observation& observation = left[c.shots.size() - 1 - i];
      EXPECT_EQ(observation.screenshot.has_value(), c.keepsName[i]) << i;
      const Observation onDisk = Observation::fromJson(
          StrictJson::parse(contentOf(local / "records" / (observation.id.string() + ".json"))));
      EXPECT_EQ(onDisk, observation);
      if (c.shots[i].name && c.shots[i].size >= 0) {
        EXPECT_EQ(fs::exists(local / "images" / *c.shots[i].name), !droppedNames.contains(*c.shots[i].name));
      }
    }
  }
}

TEST_F(RetentionTest, AFailedSweepStopsThePruneAndRunsAgainNextTime) {
  Observation vault = observationAt(1, base, base + 60);
  vault.bundleIdentifier = "com.bitwarden.desktop";
  store.save(vault);
  put(2, 0, 10);
  store.observations();
  fs::remove(folder / "records" / (idNumber(1).string() + ".json"));
  EXPECT_EQ(fileFailureOf([&] { store.prune(Date(base + 1000), plenty); }), FileError::Code::fileNoSuchFile);
  EXPECT_FALSE(fs::exists(folder / "sensitive-activity-policy"));
  EXPECT_TRUE(stored(2));  // no retention step ran
}

}  // namespace
}  // namespace tallyvane
