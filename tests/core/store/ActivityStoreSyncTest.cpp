#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LifecycleTestSupport.h"
#include "evidence/ActivitySummaryRequest.h"

namespace tallyvane {
namespace {

using namespace tallyvane::testing;
using State = ActivityEpisodeState;

std::vector<Uuid> episodesOf(const std::vector<ActivityEpisodeSyncItem>& items) {
  std::vector<Uuid> ids;
  for (const ActivityEpisodeSyncItem& item : items) {
    ids.push_back(item.episodeId());
  }
  return ids;
}

using SyncTest = LifecycleStoreTest;

TEST_F(SyncTest, PendingDeletionsAreTheQueueThenUnacknowledgedRecordsOnceEach) {
  EXPECT_TRUE(store.pendingEpisodeDeletions(10).empty());
  const Uuid a = episodeID(1), b = episodeID(2), c = episodeID(3), d = episodeID(4);
  writeQueue({a, b});
  writeRecords({{a, {slice(1, 0, 1)}, false}, {c, {slice(3, 0, 1)}, false}, {d, {slice(4, 0, 1)}, true}});
  EXPECT_EQ(store.pendingEpisodeDeletions(10), (std::vector<Uuid>{a, b, c}));
  EXPECT_EQ(store.pendingEpisodeDeletions(2), (std::vector<Uuid>{a, b}));
  EXPECT_TRUE(store.pendingEpisodeDeletions(0).empty());
}

// An episode file that does not decode is set aside. While the outbox still holds that episode's
// item, the item's start and end give the time back to an episode of the same identifier, so it is
// not gathered into a new episode that would reach the service beside the item. It takes back only
// the time an episode may hold: idle or private time inside the item's span stays out.
TEST_F(SyncTest, ADamagedEpisodeFileWhoseItemIsInTheOutboxKeepsItsTimeUnderItsIdentifier) {
  struct Row {
    const char* name;
    std::vector<Observation> observations;
    // The damaged episode's time, which it is given back.
    std::vector<ActivityEpisodeInterval> archived;
    std::vector<ActivityEpisode> intact;
  };
  const auto between = [](TrackingDisposition disposition) {
    return std::vector{observationAt(1, base, base + 60),
                       observationAt(2, base + 60, base + 100, disposition),
                       observationAt(3, base + 100, base + 160)};
  };
  const std::vector<Row> rows = {
      // Observation 2 is shared with an intact episode.
      {"shared observation",
       {observationAt(1, base, base + 60), observationAt(2, base + 60, base + 120),
        observationAt(3, base + 120, base + 180)},
       {slice(1, 0, 60), slice(2, 60, 90)},
       {episodeOf(2, {slice(2, 90, 120), slice(3, 120, 180)}, State::complete)}},
      {"idle spell", between(TrackingDisposition::idle), {slice(1, 0, 60), slice(3, 100, 160)}, {}},
      {"private spell",
       between(TrackingDisposition::privateActivity),
       {slice(1, 0, 60), slice(3, 100, 160)},
       {}},
  };
  for (const Row& row : rows) {
    for (const bool inOutbox : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (inOutbox ? ", item in the outbox" : ", no item"));
      TemporaryFolder local;
      ActivityStore opened(local.path(), [] { return idNumber(5000); });
      for (const Observation& observation : row.observations) {
        opened.save(observation);
      }
      const ActivityEpisode archived = episodeOf(1, row.archived, State::complete);
      const std::string damagedName = archived.id.string() + ".json";
      std::vector<Uuid> listed;
      for (const ActivityEpisode& other : row.intact) {
        AtomicFile::write(local / "episodes" / (other.id.string() + ".json"),
                          StrictJson::dumpCompact(other.toJson()));
        listed.push_back(other.id);
      }
      listed.push_back(archived.id);
      AtomicFile::write(local / "episodes" / damagedName, "{\"id\":");
      const Json outbox =
          inOutbox ? Json::array(
                         {ActivityEpisodeSyncItem::make(archived, opened.observations().toVector()).toJson()})
                   : Json::array();
      AtomicFile::write(local / "episode-sync-outbox.json", StrictJson::dumpCompact(outbox));

      opened.reconcileEpisodes(Date(base + 100000), true, Calendar::utc());
      const EpisodeList episodes = opened.episodes();
      ASSERT_EQ(episodes.size(), 1 + row.intact.size());
      EXPECT_EQ(episodes[0].id, inOutbox ? archived.id : idNumber(5000));
      EXPECT_EQ(episodes[0].intervals, archived.intervals);
      EXPECT_NO_THROW(ActivitySummaryRequest(episodes[0], withText(opened)));
      for (std::size_t i = 0; i < row.intact.size(); ++i) {
        EXPECT_EQ(episodes[1 + i], row.intact[i]);
      }
      EXPECT_EQ(contentOf(local / "damaged" / damagedName), "{\"id\":");
      if (inOutbox) {
        EXPECT_EQ(episodes[0].state, State::queued);
        EXPECT_EQ(episodesOf(opened.pendingEpisodeSync(20)), listed);
        // Written back: a later load finds the episode, not the damage.
        ActivityStore reopened(local.path(), [] { return idNumber(6000); });
        reopened.reconcileEpisodes(Date(base + 100000), true, Calendar::utc());
        EXPECT_EQ(reopened.episodes(), opened.episodes());
      }
    }
  }
}

// Complete episodes at 09:00 (1) and 10:00 (2), one already synced (3), one of every other state.
class SyncListingTest : public LifecycleStoreTest {
 protected:
  void SetUp() override {
    for (int n = 1; n <= 6; ++n) {
      put(n, 3600.0 * n, 3600.0 * n + 60);
    }
    nineOClock = episodeOf(1, {slice(1, 3600, 3660)}, State::complete);
    tenOClock = episodeOf(2, {slice(2, 7200, 7260)}, State::complete);
    synced = episodeOf(3, {slice(3, 10800, 10860)}, State::complete);
    synced.syncedFingerprint =
        ActivityEpisodeSyncItem::make(synced, store.observations().toVector()).fingerprint();
    for (const ActivityEpisode& episode :
         {nineOClock, tenOClock, synced, episodeOf(4, {slice(4, 14400, 14460)}, State::collecting),
          episodeOf(5, {slice(5, 18000, 18060)}, State::queued),
          episodeOf(6, {slice(6, 21600, 21660)}, State::generating)}) {
      putEpisode(episode);
    }
    removed = episodeOf(9, {slice(1, 3600, 3660)}, State::complete);
  }
  ActivityEpisodeSyncItem itemOf(const ActivityEpisode& episode) {
    return ActivityEpisodeSyncItem::make(episode, store.observations().toVector());
  }

  ActivityEpisode nineOClock, tenOClock, synced, removed;
};

TEST_F(SyncListingTest, ListsChangedCompleteEpisodesNewestFirstThenTheOutbox) {
  writeOutbox({itemOf(nineOClock), itemOf(removed)});
  EXPECT_EQ(episodesOf(store.pendingEpisodeSync(20)),
            (std::vector<Uuid>{tenOClock.id, nineOClock.id, removed.id}));
  EXPECT_EQ(episodesOf(store.pendingEpisodeSync(1)), std::vector<Uuid>{tenOClock.id});

  writeQueue({removed.id});
  EXPECT_EQ(episodesOf(store.pendingEpisodeSync(20)), (std::vector<Uuid>{tenOClock.id, nineOClock.id}));
}

TEST_F(SyncListingTest, AcceptedItemsAreNoLongerPendingAndLeaveTheOutboxOnlyOnAnExactMatch) {
  ActivityEpisodeSyncItem stale = itemOf(removed);
  ActivityEpisode changed = removed;
  changed.result->title = "Other notes";
  const ActivityEpisodeSyncItem sent = itemOf(changed);
  writeOutbox({stale, sent});

  // The removed episode is not stored: no error, and only its identical outbox item goes.
  store.markEpisodesSynced({itemOf(tenOClock), sent});
  EXPECT_EQ(episodesOf(store.pendingEpisodeSync(20)), (std::vector<Uuid>{nineOClock.id, removed.id}));
  EXPECT_EQ(listIn("episode-sync-outbox.json"), Json::array({stale.toJson()}));

  // What counts is the item that was sent: an episode that changed since stays pending.
  ActivityEpisode older = nineOClock;
  older.result->summary = "Something older.";
  store.markEpisodesSynced({itemOf(older)});
  EXPECT_EQ(episodesOf(store.pendingEpisodeSync(20)), (std::vector<Uuid>{nineOClock.id, removed.id}));
}

TEST_F(SyncListingTest, AcknowledgingDrainsQueueOutboxAndRecordsWithoutCreatingRecords) {
  const Uuid orphan = episodeID(20);
  writeQueue({orphan, removed.id});
  writeRecords({{removed.id, removed.intervals, false}});
  writeOutbox({itemOf(removed)});
  store.acknowledgeEpisodeDeletions({orphan, removed.id});
  EXPECT_EQ(queue(), std::vector<Uuid>{});
  EXPECT_EQ(outboxEpisodes(), std::vector<Uuid>{});
  EXPECT_EQ(records(), (std::vector<DeletedActivityEpisode>{{removed.id, removed.intervals, true}}));
  EXPECT_TRUE(store.pendingEpisodeDeletions(10).empty());
}

TEST_F(SyncListingTest, ArchivesCompleteUnsyncedEpisodesThatEndedBeforeTheCutoffOnce) {
  // 09:00 ends one second before the cutoff, 10:00 exactly at it.
  const Date cutoff(base + 3661);
  store.archiveUnsyncedEpisodes(cutoff);
  EXPECT_EQ(outboxEpisodes(), std::vector<Uuid>{nineOClock.id});
  store.archiveUnsyncedEpisodes(Date(base + 7260));
  EXPECT_EQ(outboxEpisodes(), std::vector<Uuid>{nineOClock.id});
  // Synced (3) and unfinished (4 to 6) episodes are never archived.
  store.archiveUnsyncedEpisodes(Date(base + 100000));
  EXPECT_EQ(outboxEpisodes(), (std::vector<Uuid>{nineOClock.id, tenOClock.id}));
  EXPECT_EQ(modeOf(folder / "episode-sync-outbox.json"), 0600u);
}

// An episode naming an observation that is no longer stored (its record set aside as damaged, or
// removed from outside) cannot be described: it is left out, and the others still go.
TEST_F(SyncListingTest, AnEpisodeMissingAnObservationIsLeftOutAndTheOthersGoOn) {
  const std::string intact = contentOf(folder / "records" / (idNumber(1).string() + ".json"));
  writePlain(folder / "records" / (idNumber(1).string() + ".json"), "{");  // held by 09:00
  putEpisode(
      episodeOf(10, {slice(2, 7200, 7230), slice(7, 7230, 7260)}, State::complete));  // 7: never stored
  ActivityStore reopened(folder.path());
  EXPECT_EQ(episodesOf(reopened.pendingEpisodeSync(20)), std::vector<Uuid>{tenOClock.id});
  reopened.archiveUnsyncedEpisodes(Date(base + 100000));
  EXPECT_EQ(outboxEpisodes(), std::vector<Uuid>{tenOClock.id});

  // Left out, not dropped: with its observation back, the episode is described again.
  writePlain(folder / "records" / (idNumber(1).string() + ".json"), intact);
  ActivityStore restored(folder.path());
  EXPECT_EQ(episodesOf(restored.pendingEpisodeSync(20)), (std::vector<Uuid>{tenOClock.id, nineOClock.id}));
}

}  // namespace
}  // namespace tallyvane
