#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "store/ActivityStore.h"
#include "support/TemporaryFolder.h"

namespace tallyvane {
namespace {

namespace fs = std::filesystem;
using namespace tallyvane::testing;

using State = ActivityEpisodeState;
using Kind = ActivityEpisodeRetryKind;

const std::string revisionA(64, 'a');
const std::string revisionB = std::string(63, 'b') + "0";

ActivityEpisodeInterval absoluteSlice(int observation, double start, double end) {
  return {idNumber(observation), Date(start), Date(end)};
}

ActivityEpisode plainEpisode(int n, std::vector<ActivityEpisodeInterval> intervals,
                             State state = State::queued) {
  return ActivityEpisode::make(idNumber(1000 + n), std::move(intervals), state);
}

// The files of a folder with their inodes: an atomic replacement always brings a new inode.
std::map<std::string, ino_t> inodesIn(const fs::path& folder) {
  std::map<std::string, ino_t> inodes;
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat info {};
    ::stat(entry.path().c_str(), &info);
    inodes[entry.path().filename().string()] = info.st_ino;
  }
  return inodes;
}

class EpisodeStoreTest : public ::testing::Test {
 protected:
  void writeEpisode(const ActivityEpisode& episode, std::string name = {}) {
    if (name.empty()) {
      name = episode.id.string() + ".json";
    }
    AtomicFile::write(folder / "episodes" / name, StrictJson::dumpCompact(episode.toJson()));
  }
  void writeDeleted(const std::vector<DeletedActivityEpisode>& records) {
    Json list = Json::array();
    for (const DeletedActivityEpisode& record : records) {
      list.push_back(record.toJson());
    }
    AtomicFile::write(folder / "deleted-episodes.json", list.dump());
  }
  ActivityEpisode stored(int n) { return stored(store, n); }
  static ActivityEpisode stored(ActivityStore& store, int n) {
    for (const ActivityEpisode& episode : store.episodes()) {
      if (episode.id == idNumber(1000 + n)) {
        return episode;
      }
    }
    ADD_FAILURE() << "episode " << n << " missing";
    return {};
  }
  ActivityEpisode onDisk(int n) {
    return ActivityEpisode::fromJson(
        StrictJson::parse(contentOf(folder / "episodes" / (idNumber(1000 + n).string() + ".json"))));
  }

  TemporaryFolder folder;
  int nextID = 5000;
  ActivityStore store{folder.path(), [this] { return idNumber(nextID++); }};
};

// Loading

TEST_F(EpisodeStoreTest, LoadsEpisodesInStoreOrderAndIgnoresOtherNames) {
  EXPECT_TRUE(store.episodes().empty());

  ActivityStore fresh(folder.path());
  writeEpisode(plainEpisode(2, {absoluteSlice(1, 10, 20)}));
  writeEpisode(plainEpisode(1, {absoluteSlice(2, 10, 15)}));  // same start: the smaller identifier first
  writeEpisode(plainEpisode(3, {absoluteSlice(3, 5, 8), absoluteSlice(3, 30, 40)}));
  writePlain(folder / "episodes" / "notes.txt", "x");
  writePlain(folder / "episodes" / (idNumber(1004).string() + ".JSON"), "x");

  std::vector<Uuid> order;
  for (const ActivityEpisode& episode : fresh.episodes()) {
    order.push_back(episode.id);
  }
  EXPECT_EQ(order, (std::vector{idNumber(1003), idNumber(1001), idNumber(1002)}));
}

TEST_F(EpisodeStoreTest, SetsAMalformedEpisodeFileAsideUnchanged) {
  const ActivityEpisode good = plainEpisode(1, {absoluteSlice(1, 0, 10)});
  struct Case {
    const char* what;
    std::string content;
    std::string name;
  };
  const auto encoded = [](const ActivityEpisode& episode) {
    return StrictJson::dumpCompact(episode.toJson());
  };
  std::string lowerName = good.id.string() + ".json";
  std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(), ::tolower);
  const Case cases[] = {
      {"name is not an identifier", encoded(good), "episode.json"},
      {"identifier in lower case", encoded(good), lowerName},
      {"another identifier's name", encoded(good), idNumber(1002).string() + ".json"},
      {"no intervals", encoded(plainEpisode(1, {})), ""},
      {"empty interval", encoded(plainEpisode(1, {absoluteSlice(1, 0, 10), absoluteSlice(1, 10, 10)})), ""},
      {"does not decode", R"({"id":"x"})", ""},
  };
  for (const Case& c : cases) {
    TemporaryFolder other;
    ActivityStore otherStore(other.path());
    const std::string name = c.name.empty() ? good.id.string() + ".json" : c.name;
    writePlain(other / "episodes" / name, c.content);
    EXPECT_TRUE(otherStore.episodes().empty()) << c.what;
    EXPECT_TRUE(namesIn(other / "episodes").empty()) << c.what;
    EXPECT_EQ(contentOf(other / "damaged" / name), c.content) << c.what;
  }
}

TEST_F(EpisodeStoreTest, QueuesAnAttemptInterruptedByTheLastRunAndWritesItBack) {
  ActivityEpisode interrupted = plainEpisode(1, {absoluteSlice(1, 0, 10)}, State::generating);
  interrupted.revision = revisionA;
  interrupted.attempts = 3;
  interrupted.nextAttempt = Date(99);
  interrupted.retryKind = Kind::transport;
  writeEpisode(interrupted);

  ActivityEpisode expected = interrupted;
  expected.state = State::queued;
  expected.nextAttempt.reset();
  EXPECT_EQ(store.episodes(), std::vector{expected});
  EXPECT_EQ(onDisk(1), expected);
}

TEST_F(EpisodeStoreTest, HidesAndRemovesDeletedEpisodes) {
  writeEpisode(plainEpisode(1, {absoluteSlice(1, 0, 10)}));
  writeEpisode(plainEpisode(2, {absoluteSlice(2, 10, 20)}));
  writeEpisode(plainEpisode(3, {absoluteSlice(3, 20, 30)}));
  writeDeleted({{idNumber(1001), {absoluteSlice(1, 0, 10)}, false}});

  EXPECT_EQ(store.episodes().size(), 2u);
  EXPECT_FALSE(fs::exists(folder / "episodes" / (idNumber(1001).string() + ".json")));

  writeDeleted({{idNumber(1001), {absoluteSlice(1, 0, 10)}, true},
                {idNumber(1002), {absoluteSlice(2, 10, 20)}, false}});
  const std::vector<ActivityEpisode> remaining = store.episodes().toVector();
  ASSERT_EQ(remaining.size(), 1u);
  EXPECT_EQ(remaining[0].id, idNumber(1003));

  writePlain(folder / "deleted-episodes.json", R"([{"id":"00000000-0000-0000-0000-000000000001"}])");
  EXPECT_THROW(store.episodes(), JsonFormatError);
  EXPECT_THROW(store.reconcileEpisodes(Date(100), false, Calendar::utc()), JsonFormatError);
}

// Reconciling

TEST_F(EpisodeStoreTest, ReconcileWritesOnlyNewOrChangedEpisodes) {
  const Calendar utc = Calendar::utc();
  ActivityEpisode complete =
      plainEpisode(1, {absoluteSlice(1, 0, 40), absoluteSlice(1, 30, 65)}, State::complete);
  writeEpisode(complete);
  store.save(observationAt(1, 0, 70));  // its last 5 seconds are held by no episode yet
  store.save(observationAt(2, 70, 75));
  store.save(observationAt(3, 75, 90));
  writeDeleted({{idNumber(1009), {absoluteSlice(3, 75, 90)}, false}});  // deleted time stays held
  const auto before = inodesIn(folder / "episodes");

  store.reconcileEpisodes(Date(90), false, utc);
  std::vector<ActivityEpisode> episodes = store.episodes().toVector();
  ASSERT_EQ(episodes.size(), 2u);
  EXPECT_EQ(episodes[0], complete);
  EXPECT_EQ(episodes[1].id, idNumber(5000));
  EXPECT_EQ(episodes[1].state, State::collecting);
  EXPECT_EQ(episodes[1].intervals, (std::vector{absoluteSlice(1, 65, 70), absoluteSlice(2, 70, 75)}));
  auto after = inodesIn(folder / "episodes");
  EXPECT_EQ(after.size(), 2u);
  EXPECT_EQ(after[complete.id.string() + ".json"], before.at(complete.id.string() + ".json"));

  store.reconcileEpisodes(Date(90), false, utc);  // nothing changed: nothing is written
  EXPECT_EQ(inodesIn(folder / "episodes"), after);
  EXPECT_FALSE(fs::exists(folder / "episodes" / (idNumber(1009).string() + ".json")));

  store.reconcileEpisodes(Date(90), true, utc);  // closing queues the collecting episode
  EXPECT_EQ(stored(4000).state, State::queued);
  EXPECT_EQ(onDisk(4000).state, State::queued);
  EXPECT_EQ(ActivityStore(folder.path()).episodes(), store.episodes());
}

// The refresh's single turn must give exactly what its three steps give one after another: a
// second store on an identical folder takes the steps, and both folders must end up the same.
TEST_F(EpisodeStoreTest, RefreshSnapshotEqualsReconcilingThenReadingObservationsAndEpisodes) {
  const Calendar utc = Calendar::utc();
  TemporaryFolder otherFolder;
  int otherNextID = 5000;
  ActivityStore other{otherFolder.path(), [&otherNextID] { return idNumber(otherNextID++); }};
  const ActivityEpisode complete = plainEpisode(1, {absoluteSlice(1, 0, 40)}, State::complete);
  for (const fs::path& root : {folder.path(), otherFolder.path()}) {
    AtomicFile::write(root / "episodes" / (complete.id.string() + ".json"),
                      StrictJson::dumpCompact(complete.toJson()));
  }
  const auto storedFiles = [](const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(root / "episodes")) {
      files[entry.path().filename().string()] = contentOf(entry.path());
    }
    return files;
  };

  const struct {
    std::vector<Observation> added;
    double now;
    bool closing;
  } turns[] = {
      {{observationAt(1, 0, 50), observationAt(2, 50, 70)}, 90, false},
      {{}, 90, false},  // nothing new
      {{observationAt(3, 70, 95)}, 100, true},
  };
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.now);
    for (const Observation& observation : turn.added) {
      store.save(observation);
      other.save(observation);
    }
    other.reconcileEpisodes(Date(turn.now), turn.closing, utc);
    const ObservationList observations = other.observations();
    const std::vector<ActivityEpisode> episodes = other.episodes().toVector();

    const ActivityStore::Snapshot snapshot = store.refreshSnapshot(Date(turn.now), turn.closing, utc);
    EXPECT_EQ(snapshot.observations, observations.toVector());
    EXPECT_EQ(snapshot.episodes, episodes);
    EXPECT_EQ(storedFiles(folder.path()), storedFiles(otherFolder.path()));
  }
  EXPECT_GE(store.episodes().size(), 2u);  // the turns did reconcile
}

// Summary lifecycle

TEST_F(EpisodeStoreTest, NextEpisodeTakesTheNewestDueEpisodeWhoseObservationsAreClassified) {
  const Date now(1000);
  Observation waiting = observationAt(3, 200, 210);  // still awaits classification
  store.save(waiting);
  Observation classified = observationAt(1, 0, 10);
  classified.classification = classificationNamed("m");
  store.save(classified);

  ActivityEpisode oldest = plainEpisode(1, {absoluteSlice(1, 0, 10)});
  ActivityEpisode tiedLow = plainEpisode(2, {absoluteSlice(2, 100, 110)});  // observation 2 is not stored
  ActivityEpisode tiedHigh = plainEpisode(3, {absoluteSlice(2, 100, 110)});
  tiedHigh.nextAttempt = now;
  ActivityEpisode held = plainEpisode(4, {absoluteSlice(3, 200, 210)});
  ActivityEpisode notDue = plainEpisode(5, {absoluteSlice(1, 300, 310)});
  notDue.nextAttempt = now + 1;
  ActivityEpisode collecting = plainEpisode(6, {absoluteSlice(1, 400, 410)}, State::collecting);
  for (const ActivityEpisode& e : {oldest, tiedLow, tiedHigh, held, notDue, collecting}) {
    writeEpisode(e);
  }

  EXPECT_EQ(store.nextEpisode(now), tiedHigh);
  waiting.classification = classificationNamed("m");
  ASSERT_TRUE(store.updateProcessing(waiting));
  EXPECT_EQ(store.nextEpisode(now), held);
  EXPECT_EQ(store.nextEpisode(now + 1), notDue);

  TemporaryFolder empty;
  EXPECT_EQ(ActivityStore(empty.path()).nextEpisode(now), std::nullopt);
}

TEST_F(EpisodeStoreTest, BeginStartsAnAttemptOnlyOnAQueuedDueEpisodeWithAWellFormedRevision) {
  const Date now(1000);
  struct Case {
    const char* what;
    State state;
    std::optional<Date> nextAttempt;
    std::int64_t attempts;
    std::string revision;
    bool begins;
    std::int64_t attemptsAfter;
  };
  const Case cases[] = {
      {"due at once", State::queued, std::nullopt, 0, revisionA, true, 1},
      {"due now", State::queued, now, 2, revisionB, true, 3},
      {"new cycle", State::queued, std::nullopt, 5, revisionA, true, 1},
      {"not yet due", State::queued, now + 1, 0, revisionA, false, 0},
      {"upper case", State::queued, std::nullopt, 0, std::string(63, 'a') + "A", false, 0},
      {"63 characters", State::queued, std::nullopt, 0, std::string(63, 'a'), false, 0},
      {"65 characters", State::queued, std::nullopt, 0, std::string(65, 'a'), false, 0},
      {"not hexadecimal", State::queued, std::nullopt, 0, std::string(63, 'a') + "g", false, 0},
      {"collecting", State::collecting, std::nullopt, 0, revisionA, false, 0},
      {"complete", State::complete, std::nullopt, 0, revisionA, false, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    ActivityEpisode episode = plainEpisode(++n, {absoluteSlice(1, n, n + 1)}, c.state);
    episode.nextAttempt = c.nextAttempt;
    episode.attempts = c.attempts;
    episode.retryKind = Kind::availability;
    writeEpisode(episode);
    ActivityStore fresh(folder.path());
    EXPECT_EQ(fresh.beginEpisode(episode.id, c.revision, now), c.begins) << c.what;
    ActivityEpisode expected = episode;
    if (c.begins) {
      expected.state = State::generating;
      expected.revision = c.revision;
      expected.attempts = c.attemptsAfter;
      expected.nextAttempt.reset();
    }
    EXPECT_EQ(stored(fresh, n), expected) << c.what;
    EXPECT_EQ(onDisk(n), expected) << c.what;
    if (c.begins) {
      EXPECT_FALSE(fresh.beginEpisode(episode.id, revisionA, now)) << c.what;  // never twice
    }
  }
  EXPECT_FALSE(store.beginEpisode(idNumber(1), revisionA, now));
}

TEST_F(EpisodeStoreTest, CompleteAcceptsOnlyAValidResultForTheRunningAttempt) {
  std::vector<ActivityEpisodeInterval> intervals;
  for (int i = 1; i <= 25; ++i) {
    intervals.push_back(absoluteSlice(i, i * 10, i * 10 + 10));
  }
  const auto references = [](int count) {
    std::vector<Uuid> ids;
    for (int i = 1; i <= count; ++i) {
      ids.push_back(idNumber(i));
    }
    return ids;
  };
  const ActivityEpisodeResult valid{"Title", "Summary", {idNumber(1)}, "model", "activity-summary-v2",
                                    10,      20,        Date(5)};
  const auto with = [&](auto change) {
    ActivityEpisodeResult result = valid;
    change(result);
    return result;
  };
  const std::string combining = "e\xCC\x81";  // one character, two code points
  struct Case {
    const char* what;
    ActivityEpisodeResult result;
    bool accepted;
  };
  const Case cases[] = {
      {"valid", valid, true},
      {"title of 100 with leading spaces", with([](auto& r) { r.title = "   " + std::string(97, 't'); }),
       true},
      {"title of 100 combined characters", with([&](auto& r) {
         r.title.clear();
         for (int i = 0; i < 100; ++i)
           r.title += combining;
       }),
       true},
      {"title of 101", with([](auto& r) { r.title = std::string(101, 't'); }), false},
      {"blank title", with([](auto& r) { r.title = " \n\t "; }), false},
      {"summary of 600", with([](auto& r) { r.summary = std::string(600, 's'); }), true},
      {"summary of 601", with([](auto& r) { r.summary = std::string(601, 's'); }), false},
      {"blank summary", with([](auto& r) { r.summary = "  "; }), false},
      {"empty model", with([](auto& r) { r.model = ""; }), false},
      {"model of 201", with([](auto& r) { r.model = std::string(201, 'm'); }), false},
      {"other prompt version", with([](auto& r) { r.promptVersion = "activity-summary-v1"; }), false},
      {"negative input tokens", with([](auto& r) { r.inputTokens = -1; }), false},
      {"negative output tokens", with([](auto& r) { r.outputTokens = -1; }), false},
      {"no references", with([&](auto& r) { r.referencedObservationIDs = references(0); }), false},
      {"24 references", with([&](auto& r) { r.referencedObservationIDs = references(24); }), true},
      {"25 references", with([&](auto& r) { r.referencedObservationIDs = references(25); }), false},
      {"repeated reference", with([](auto& r) {
         r.referencedObservationIDs = {idNumber(1), idNumber(1)};
       }),
       false},
      {"foreign reference", with([](auto& r) { r.referencedObservationIDs = {idNumber(99)}; }), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    ActivityEpisode episode = plainEpisode(++n, intervals, State::generating);
    episode.revision = revisionA;
    episode.attempts = 2;
    episode.nextAttempt = Date(1);
    episode.retryKind = Kind::processing;
    writeEpisode(episode);
    ActivityStore fresh(folder.path());  // a generating episode only survives within one run
    ASSERT_TRUE(fresh.beginEpisode(episode.id, revisionA, Date(1)));
    episode = fresh.episodes().at(0);

    EXPECT_FALSE(fresh.completeEpisode(episode.id, revisionB, valid)) << c.what;
    EXPECT_EQ(fresh.completeEpisode(episode.id, revisionA, c.result), c.accepted) << c.what;
    ActivityEpisode expected = episode;
    if (c.accepted) {
      expected.state = State::complete;
      expected.result = c.result;
      expected.nextAttempt.reset();
      expected.retryKind.reset();
    }
    EXPECT_EQ(fresh.episodes().at(0), expected) << c.what;
    EXPECT_EQ(onDisk(n), expected) << c.what;
    fs::remove(folder / "episodes" / (episode.id.string() + ".json"));
  }
}

TEST_F(EpisodeStoreTest, DeferChoosesTheDelayByTheKindOfFailure) {
  const Date now(10000);
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    Kind kind;
    std::int64_t attempts;  // after the begin
    std::optional<double> retryAfter;
    double delay;
    std::int64_t attemptsAfter;
  };
  const Case cases[] = {
      {Kind::processing, 1, std::nullopt, 30, 1},  {Kind::processing, 2, std::nullopt, 60, 2},
      {Kind::processing, 3, std::nullopt, 120, 3}, {Kind::processing, 4, std::nullopt, 240, 4},
      {Kind::processing, 5, 10, 86400, 5},         {Kind::processing, 3, 500, 500, 3},
      {Kind::processing, 3, 200000, 86400, 3},     {Kind::processing, 3, -1, 120, 3},
      {Kind::processing, 3, infinity, 120, 3},     {Kind::processing, 3, std::nan(""), 120, 3},
      {Kind::transport, 1, std::nullopt, 30, 0},   {Kind::transport, 1, 10, 30, 0},
      {Kind::transport, 3, 200000, 86400, 2},      {Kind::availability, 2, 100, 100, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    ActivityEpisode episode = plainEpisode(++n, {absoluteSlice(1, n, n + 1)});
    episode.attempts = c.attempts - 1;
    writeEpisode(episode);
    ActivityStore fresh(folder.path());
    ASSERT_TRUE(fresh.beginEpisode(episode.id, revisionA, now));
    EXPECT_FALSE(fresh.deferEpisode(episode.id, revisionB, now, c.retryAfter, c.kind));
    ASSERT_TRUE(fresh.deferEpisode(episode.id, revisionA, now, c.retryAfter, c.kind));

    ActivityEpisode expected = episode;
    expected.revision = revisionA;
    expected.attempts = c.attemptsAfter;
    expected.retryKind = c.kind;
    expected.nextAttempt = now + c.delay;
    EXPECT_EQ(fresh.episodes().at(0), expected) << n;
    EXPECT_EQ(onDisk(n), expected) << n;
    // The attempt is over: neither its answer nor a second failure applies any more.
    EXPECT_FALSE(fresh.completeEpisode(episode.id, revisionA, {}));
    EXPECT_FALSE(fresh.deferEpisode(episode.id, revisionA, now, std::nullopt, c.kind));
    fs::remove(folder / "episodes" / (episode.id.string() + ".json"));
  }
}

TEST_F(EpisodeStoreTest, ReleasesEpisodesThatWaitOnALostConnection) {
  const Date now(1000);
  struct Case {
    const char* what;
    State state;
    std::optional<Kind> kind;
    std::int64_t attempts;
    std::optional<Date> nextAttempt;
    bool releasedPlain;
    bool releasedLegacy;
  };
  const Case cases[] = {
      {"transport, waiting", State::queued, Kind::transport, 2, now + 30, true, true},
      {"transport, already due", State::queued, Kind::transport, 2, now, false, false},
      {"transport, no time", State::queued, Kind::transport, 2, std::nullopt, false, false},
      {"availability", State::queued, Kind::availability, 2, now + 30, false, false},
      {"processing", State::queued, Kind::processing, 5, now + 86400, false, false},
      {"legacy at 5 attempts", State::queued, std::nullopt, 5, now + 86400, false, true},
      {"legacy at 4 attempts", State::queued, std::nullopt, 4, now + 86400, false, false},
      {"complete", State::complete, Kind::transport, 1, now + 30, false, false},
  };
  for (const bool legacy : {false, true}) {
    TemporaryFolder other;
    ActivityStore otherStore(other.path());
    std::vector<ActivityEpisode> written;
    int n = 0;
    for (const Case& c : cases) {
      ActivityEpisode episode = plainEpisode(++n, {absoluteSlice(1, n, n + 1)}, c.state);
      episode.retryKind = c.kind;
      episode.attempts = c.attempts;
      episode.nextAttempt = c.nextAttempt;
      AtomicFile::write(other / "episodes" / (episode.id.string() + ".json"),
                        StrictJson::dumpCompact(episode.toJson()));
      written.push_back(episode);
    }
    otherStore.retryDeferredEpisodesAfterConnection(now, legacy);
    const std::vector<ActivityEpisode> after = otherStore.episodes().toVector();
    ASSERT_EQ(after.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
      ActivityEpisode expected = written[i];
      if (legacy ? cases[i].releasedLegacy : cases[i].releasedPlain) {
        expected.nextAttempt.reset();
        expected.retryKind = Kind::processing;
        if (!cases[i].kind) {
          expected.attempts = 0;
        }
      }
      EXPECT_EQ(after[i], expected) << cases[i].what << (legacy ? " (legacy)" : "");
    }
    EXPECT_EQ(ActivityStore(other.path()).episodes(), after);
  }
}

}  // namespace
}  // namespace tallyvane
