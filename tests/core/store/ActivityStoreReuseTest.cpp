#include <filesystem>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "LifecycleTestSupport.h"
#include "activity/ActivityEpisodePolicy.h"
#include "activity/TallyvaneAPIError.h"
#include "foundation/Calendar.h"

namespace tallyvane {
namespace {

using namespace tallyvane::testing;
using State = ActivityEpisodeState;

Json asJson(const std::vector<ActivityEpisodeSyncItem>& items) {
  Json json = Json::array();
  for (const ActivityEpisodeSyncItem& item : items) {
    json.push_back(item.toJson());
  }
  return json;
}

// A store that keeps the items it built lists what a store opening the same files lists (which
// builds every item), at every step of a store's life: accepted batches, edits the items show and
// edits they do not, summaries, deletions, set-aside files and the outbox.
class KeptSyncItemsTest : public LifecycleStoreTest {
 protected:
  void SetUp() override {
    for (int n = 1; n <= 8; ++n) {
      put(n, 3600.0 * n, 3600.0 * n + 60);
    }
    // Observation 50's record does not decode: set aside, so episode 4 cannot be described.
    AtomicFile::write(folder / "records" / (idNumber(50).string() + ".json"), "{\"id\":");
    const ActivityEpisode damaged = episodeOf(7, {slice(7, 25200, 25260)}, State::complete);
    const ActivityEpisode removed = episodeOf(9, {slice(1, 3600, 3630)}, State::complete);
    ActivityEpisode synced = episodeOf(3, {slice(4, 14400, 14460)}, State::complete);
    synced.syncedFingerprint = itemOf(synced).fingerprint();
    ActivityEpisode older = episodeOf(1, {slice(1, 3600, 3660)}, State::complete);
    older.result->title = "Earlier notes";
    for (const ActivityEpisode& episode :
         {episodeOf(1, {slice(1, 3600, 3660)}, State::complete),
          episodeOf(2, {slice(2, 7200, 7260), slice(3, 10800, 10860)}, State::complete), synced,
          episodeOf(4, {slice(50, 100, 160)}, State::complete), episodeOf(5, {slice(5, 18000, 18060)}),
          episodeOf(6, {slice(6, 21600, 21660)}, State::complete),
          episodeOf(8, {slice(8, 28800, 28860)}, State::complete)}) {
      putEpisode(episode);
    }
    AtomicFile::write(folder / "episodes" / (damaged.id.string() + ".json"), "{\"id\":");
    writeOutbox({itemOf(older), itemOf(removed), itemOf(damaged)});
  }

  ActivityEpisodeSyncItem itemOf(const ActivityEpisode& episode) {
    return ActivityEpisodeSyncItem::make(episode, store.observations().toVector());
  }
  Observation stored(int n) {
    for (const Observation& observation : store.observations()) {
      if (observation.id == idNumber(n)) {
        return observation;
      }
    }
    throw std::logic_error("not stored");
  }
};

TEST_F(KeptSyncItemsTest, ListsWhatAStoreOpeningTheSameFilesLists) {
  const Date now(base + 100000);
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"as opened", [] {}},
      {"a batch accepted", [&] { store.markEpisodesSynced(store.pendingEpisodeSync(2)); }},
      {"an accepted episode's application renamed",
       [&] {
         Observation edited = stored(4);
         edited.application = "Terminal";
         store.save(edited);
       }},
      {"a window title changed, which no item shows",
       [&] {
         Observation edited = stored(8);
         edited.windowTitle = "Other notes";
         store.save(edited);
       }},
      {"everything accepted", [&] { store.markEpisodesSynced(store.pendingEpisodeSync(100)); }},
      {"an accepted episode's observation reclassified",
       [&] {
         Observation edited = stored(6);
         edited.classification = classificationNamed("other");
         edited.classification->category = ChoiceAnswer("communication", {{"communication", 1.0}}, 1.0);
         store.save(edited);
       }},
      {"a queued episode summarised",
       [&] {
         const std::string revision(64, 'b');
         ASSERT_TRUE(store.beginEpisode(episodeID(5), revision, now));
         const ActivityEpisodeResult result{
             "Review", "Read the notes.", {idNumber(5)}, "m", "activity-summary-v2", 1, 1, Date(base)};
         ASSERT_TRUE(store.completeEpisode(episodeID(5), revision, result));
       }},
      {"an older item accepted",
       [&] { store.markEpisodesSynced({itemOf(episodeOf(8, {slice(8, 28800, 28820)}, State::complete))}); }},
      {"an episode deleted", [&] { store.deleteEpisodes({episodeID(6)}); }},
      {"an observation deleted", [&] { store.deleteObservation(stored(2), true); }},
      {"an outbox item's deletion acknowledged", [&] { store.acknowledgeEpisodeDeletions({episodeID(9)}); }},
      {"an accepted episode's observation made private", [&] { store.markPrivate(idNumber(8)); }},
      {"reconciled", [&] { store.reconcileEpisodes(now, true, Calendar::utc()); }},
      {"everything accepted again", [&] { store.markEpisodesSynced(store.pendingEpisodeSync(100)); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step();
    for (const std::size_t limit : {1U, 2U, 100U}) {
      SCOPED_TRACE(limit);
      ActivityStore opened(folder.path());
      EXPECT_EQ(asJson(store.pendingEpisodeSync(limit)), asJson(opened.pendingEpisodeSync(limit)));
    }
  }
}

// An episode that cannot be described fails every listing, not only the one that first built it.
TEST_F(LifecycleStoreTest, AnEpisodeThatCannotBeDescribedFailsEveryListing) {
  put(1, 0, 60);
  ActivityEpisode unsummarised = episodeOf(1, {slice(1, 0, 60)}, State::complete);
  unsummarised.result.reset();
  putEpisode(unsummarised);
  EXPECT_THROW(store.pendingEpisodeSync(10), TallyvaneAPIError);
  EXPECT_THROW(store.pendingEpisodeSync(10), TallyvaneAPIError);
}

// The store moves the records a change touched within its newest-first list instead of sorting
// them all again: the list stays the one a store reading the records gives, equal starts ordered by
// identifier.
TEST_F(LifecycleStoreTest, TheNewestFirstListIsTheOneAStoreReadingTheRecordsGives) {
  const auto order = [](ActivityStore& target) {
    std::vector<std::pair<Uuid, double>> listed;
    for (const Observation& observation : target.observations()) {
      listed.emplace_back(observation.id, observation.start.secondsSinceReferenceDate());
    }
    return listed;
  };
  const auto moved = [&](int n, double start, double end) {
    Observation observation = observationAt(n, base + start, base + end);
    store.save(observation);
  };
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"first records",
       [&] {
         for (int n = 1; n <= 6; ++n)
           put(n, 100.0 * n, 100.0 * n + 50);
       }},
      {"a new newest", [&] { put(7, 900, 950); }},
      {"a new oldest", [&] { put(8, 0, 10); }},
      {"a record moved back", [&] { moved(6, 150, 170); }},
      {"records moved onto one start",
       [&] {
         moved(2, 300, 310);
         moved(5, 300, 320);
         put(9, 300, 305);
       }},
      {"a record moved twice",
       [&] {
         moved(3, 1000, 1010);
         moved(3, 20, 30);
       }},
      {"an end changed only", [&] { moved(7, 900, 990); }},
      {"records deleted",
       [&] {
         store.deleteObservation(observationAt(4, base + 400, base + 450), false);
         store.deleteObservation(observationAt(9, base + 300, base + 305), false);
       }},
      {"a record deleted and stored again",
       [&] {
         store.deleteObservation(observationAt(1, base + 100, base + 150), false);
         put(1, 500, 510);
       }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step();
    ActivityStore opened(folder.path());
    EXPECT_EQ(order(store), order(opened));
  }
}

// The store reconciles only the episodes the policy may change or whose observations have time no
// episode holds; what it writes is what the policy gives over every stored episode, deletion record
// and observation.
TEST_F(LifecycleStoreTest, ReconcilingWritesWhatThePolicyGivesOverTheWholeStore) {
  const Calendar calendar = Calendar::utc();
  const auto hidden = [&](int n, double start, double end, TrackingDisposition disposition) {
    Observation observation = observationAt(n, base + start, base + end, disposition);
    store.save(observation);
  };
  const auto extended = [&](int n, double start, double end) {
    store.save(observationAt(n, base + start, base + end));
  };
  struct Step {
    std::string name;
    std::function<void()> change;
    double now;
    bool closing;
  };
  const std::vector<Step> steps = {
      {"a first morning",
       [&] {
         for (int n = 1; n <= 5; ++n)
           put(n, 60.0 * n, 60.0 * n + 60);
       },
       400, false},
      {"idle, then work again",
       [&] {
         hidden(6, 360, 400, TrackingDisposition::idle);
         put(7, 400, 460);
       },
       470, false},
      {"the open observation extended", [&] { extended(7, 400, 520); }, 530, false},
      {"summarised and accepted",
       [&] {
         for (const ActivityEpisode& episode : store.episodes().toVector()) {
           if (episode.state == State::queued &&
               store.beginEpisode(episode.id, std::string(64, 'c'), Date(base + 540))) {
             store.completeEpisode(episode.id, std::string(64, 'c'),
                                   {"Notes",
                                    "Edited.",
                                    {episode.intervals.front().observationID},
                                    "m",
                                    "activity-summary-v2",
                                    1,
                                    1,
                                    Date(base)});
           }
         }
         store.markEpisodesSynced(store.pendingEpisodeSync(100));
       },
       540, false},
      {"an episode deleted, its time kept", [&] { store.deleteEpisodes({store.episodes().front().id}); }, 550,
       false},
      {"an observation under a deleted episode and a held one grown",
       [&] {
         extended(1, 60, 130);
         extended(3, 180, 260);
       },
       560, false},
      {"private time, then a long pause",
       [&] {
         hidden(8, 600, 700, TrackingDisposition::privateActivity);
         put(9, 1000, 1060);
       },
       1070, false},
      {"past the episode's window", [&] { put(10, 1060, 2200); }, 2210, false},
      {"closing", [] {}, 2220, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    std::vector<ActivityEpisode> expected = store.episodes().toVector();
    std::unordered_set<Uuid> deleted;
    const std::vector<DeletedActivityEpisode> deletions =
        std::filesystem::exists(folder / "deleted-episodes.json") ? records()
                                                                  : std::vector<DeletedActivityEpisode>{};
    for (const DeletedActivityEpisode& record : deletions) {
      deleted.insert(record.id);
      expected.push_back(ActivityEpisode::make(record.id, record.intervals, State::queued));
    }
    int next = nextID;
    expected = ActivityEpisodePolicy::reconcile(std::move(expected), store.observations().toVector(),
                                                Date(base + step.now), step.closing, calendar,
                                                [&next] { return idNumber(next++); });
    std::erase_if(expected, [&](const ActivityEpisode& episode) { return deleted.contains(episode.id); });
    store.reconcileEpisodes(Date(base + step.now), step.closing, calendar);
    EXPECT_EQ(store.episodes(), expected);
    ActivityStore opened(folder.path());
    EXPECT_EQ(opened.episodes(), expected);
  }
}

}  // namespace
}  // namespace tallyvane
