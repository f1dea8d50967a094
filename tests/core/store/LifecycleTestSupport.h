#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "foundation/StrictJson.h"
#include "store/ActivityStore.h"
#include "support/TemporaryFolder.h"

namespace tallyvane::testing {

// Observations are numbered n, episodes 1000 + n; times are seconds after `base`.
inline constexpr double base = 800'000'000;

inline ActivityEpisodeInterval slice(int observation, double start, double end) {
  return {idNumber(observation), Date(base + start), Date(base + end)};
}

inline Uuid episodeID(int n) {
  return idNumber(1000 + n);
}

inline ActivityEpisode episodeOf(int n, std::vector<ActivityEpisodeInterval> intervals,
                                 ActivityEpisodeState state = ActivityEpisodeState::queued) {
  ActivityEpisode episode = ActivityEpisode::make(episodeID(n), std::move(intervals), state);
  if (state == ActivityEpisodeState::complete) {
    episode.attempts = 1;
    episode.revision = std::string(64, 'a');
    episode.result = ActivityEpisodeResult{
        "Notes", "Edited notes.", {episode.intervals.front().observationID}, "m", "activity-summary-v2", 1,
        1,       Date(base)};
  }
  return episode;
}

// A store on a fresh folder whose episode files are written before the store first reads them.
class LifecycleStoreTest : public ::testing::Test {
 protected:
  Observation put(int n, double start, double end, bool withScreenshot = false,
                  std::string bundle = "org.example.editor") {
    Observation observation = observationAt(n, base + start, base + end);
    observation.bundleIdentifier = std::move(bundle);
    return withScreenshot ? store.insertCapture(observation, std::string(100, 'j'))
                          : store.insertCapture(observation, std::nullopt);
  }
  void putEpisode(const ActivityEpisode& episode) {
    AtomicFile::write(folder / "episodes" / (episode.id.string() + ".json"),
                      StrictJson::dumpCompact(episode.toJson()));
  }
  void writeList(const std::string& name, const Json& list) {
    AtomicFile::write(folder / name, StrictJson::dumpCompact(list));
  }
  Json listIn(const std::string& name) { return StrictJson::parse(contentOf(folder / name)); }

  std::vector<DeletedActivityEpisode> records() {
    return StrictJson::asArray(listIn("deleted-episodes.json"), DeletedActivityEpisode::fromJson);
  }
  std::vector<Uuid> queue() {
    return StrictJson::asArray(listIn("episode-deletions.json"), StrictJson::asUuid);
  }
  std::vector<Uuid> outboxEpisodes() {
    std::vector<Uuid> ids;
    for (const Json& item : listIn("episode-sync-outbox.json")) {
      ids.push_back(ActivityEpisodeSyncItem::fromJson(item).episodeId());
    }
    return ids;
  }
  void writeRecords(const std::vector<DeletedActivityEpisode>& list) {
    Json json = Json::array();
    for (const DeletedActivityEpisode& record : list) {
      json.push_back(record.toJson());
    }
    writeList("deleted-episodes.json", json);
  }
  void writeQueue(const std::vector<Uuid>& ids) {
    Json json = Json::array();
    for (const Uuid& id : ids) {
      json.push_back(id.string());
    }
    writeList("episode-deletions.json", json);
  }
  void writeOutbox(const std::vector<ActivityEpisodeSyncItem>& items) {
    Json json = Json::array();
    for (const ActivityEpisodeSyncItem& item : items) {
      json.push_back(item.toJson());
    }
    writeList("episode-sync-outbox.json", json);
  }
  std::vector<Uuid> episodeIDs() {
    std::vector<Uuid> ids;
    for (const ActivityEpisode& episode : store.episodes()) {
      ids.push_back(episode.id);
    }
    return ids;
  }
  bool stored(int observation) {
    for (const Observation& o : store.observations()) {
      if (o.id == idNumber(observation)) {
        return true;
      }
    }
    return false;
  }
  bool imageExists(int observation) {
    return std::filesystem::exists(folder / "images" / (idNumber(observation).string() + ".jpg"));
  }

  TemporaryFolder folder;
  int nextID = 5000;
  ActivityStore store{folder.path(), [this] { return idNumber(nextID++); }};
};

}  // namespace tallyvane::testing
