// A week of Auto Track in one account's store: one observation per 15 seconds for 7 days (40,320
// records) with their episodes. Measures the first load of a new store, the cached reads, and a
// reconciliation that finds nothing new (the worker loop's every pass).

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "activity/ActivityEpisodePolicy.h"
#include "activity/Observation.h"
#include "foundation/Calendar.h"
#include "foundation/StrictJson.h"
#include "store/ActivityStore.h"

namespace tallyvane {
namespace {

namespace fs = std::filesystem;

constexpr int observationsPerDay = 24 * 60 * 4;
constexpr int days = 7;
constexpr double interval = 15;
const Date firstStart(757382400);  // 2025-01-01T00:00:00Z

// Version 4 identifiers like the application makes, from a fixed seed so every run stores the
// same week.
Uuid numbered(std::uint64_t n) {
  std::mt19937_64 random(n);
  Uuid::Bytes bytes{};
  for (int i = 0; i < 16; i += 8) {
    const std::uint64_t word = random();
    std::memcpy(bytes.data() + i, &word, 8);
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return Uuid(bytes);
}

Observation sampleObservation(int n) {
  Observation observation;
  observation.id = numbered(static_cast<std::uint64_t>(n) + 1);
  observation.start = firstStart + n * interval;
  observation.end = observation.start + interval;
  observation.application = "Editor";
  observation.bundleIdentifier = "org.example.editor";
  observation.windowTitle = "ActivityStore.cpp — tallyvane — project notes " + std::to_string(n % 97);
  // Recognised screen text: a few hundred bytes to a few kilobytes, at most 12,000.
  observation.text.assign(static_cast<std::size_t>(300 + (n * 7919) % 3500), 'x');
  if (n % 20 == 0) {
    observation.disposition = TrackingDisposition::idle;
    observation.text.clear();
    return observation;
  }
  observation.disposition = TrackingDisposition::work;
  Classification classification;
  classification.model = "classifier-small";
  classification.category = ChoiceAnswer("development", {{"development", 0.9}, {"review", 0.1}}, 0.9);
  classification.context = ChoiceAnswer("work", {{"work", 0.95}, {"personal", 0.05}}, 0.95);
  classification.project = ChoiceAnswer("none", {{"none", 1.0}}, 1.0);
  classification.inputTokens = 1800;
  classification.classifiedAt = observation.end + 20;
  observation.classification = classification;
  return observation;
}

void writeFile(const fs::path& path, const Json& json) {
  std::ofstream(path, std::ios::binary) << StrictJson::dumpCompact(json);
}

// The fixture is written once per run without the store's flushes (40,000 flushed writes would
// take minutes) but in exactly the store's layout and encoding.
class WeekOfActivity {
 public:
  WeekOfActivity() {
    std::string pattern = (fs::temp_directory_path() / "tallyvane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    root_ = pattern;
    ActivityStore store(root_);  // creates the folders
    std::vector<Observation> observations;
    for (int n = 0; n < observationsPerDay * days; ++n) {
      observations.push_back(sampleObservation(n));
      writeFile(root_ / "records" / (observations.back().id.string() + ".json"),
                observations.back().toJson());
    }
    std::uint64_t nextEpisode = 1u << 30;
    const std::vector<ActivityEpisode> episodes = ActivityEpisodePolicy::reconcile(
        {}, observations, now(), true, calendar_, [&nextEpisode] { return numbered(nextEpisode++); });
    for (const ActivityEpisode& episode : episodes) {
      writeFile(root_ / "episodes" / (episode.id.string() + ".json"), episode.toJson());
    }
    episodeCount_ = episodes.size();
  }
  ~WeekOfActivity() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  const fs::path& root() const { return root_; }
  const Calendar& calendar() const { return calendar_; }
  std::size_t episodeCount() const { return episodeCount_; }
  static Date now() { return firstStart + observationsPerDay * days * interval + 60; }

 private:
  fs::path root_;
  Calendar calendar_ = Calendar::named("Europe/Berlin");
  std::size_t episodeCount_ = 0;
};

WeekOfActivity& week() {
  static WeekOfActivity instance;
  return instance;
}

void BM_ColdObservations(benchmark::State& state) {
  const fs::path& root = week().root();
  for (auto _ : state) {
    ActivityStore store(root);
    benchmark::DoNotOptimize(store.observations());
  }
  state.counters["records"] = observationsPerDay * days;
}
BENCHMARK(BM_ColdObservations)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CachedObservations(benchmark::State& state) {
  ActivityStore store(week().root());
  store.observations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.observations());
  }
}
BENCHMARK(BM_CachedObservations)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worker loop saves now and then; the next read rebuilds the shared list once.
void BM_ObservationsAfterASave(benchmark::State& state) {
  ActivityStore store(week().root());
  Observation changed = store.observations().front();
  for (auto _ : state) {
    state.PauseTiming();
    changed.attempts += 1;
    store.save(changed);
    state.ResumeTiming();
    benchmark::DoNotOptimize(store.observations());
  }
}
BENCHMARK(BM_ObservationsAfterASave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_CachedEpisodes(benchmark::State& state) {
  ActivityStore store(week().root());
  store.episodes();
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.episodes());
  }
  state.counters["episodes"] = static_cast<double>(week().episodeCount());
}
BENCHMARK(BM_CachedEpisodes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReconcileEpisodes(benchmark::State& state) {
  ActivityStore store(week().root());
  store.observations();
  store.reconcileEpisodes(WeekOfActivity::now(), true, week().calendar());
  for (auto _ : state) {
    store.reconcileEpisodes(WeekOfActivity::now(), true, week().calendar());
  }
}
BENCHMARK(BM_ReconcileEpisodes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The store's part of one Auto Track tick once the week is summarised and synced, as the store's
// thread runs it in the application: the last observation closed, the next one inserted, the
// refresh (reconciliation, observations and episodes), the sync listing and the look for the next
// episode to summarise. The CPU column is the tick's; the rest is waiting for the two flushed
// writes. Runs last: it adds to the week's folder.
void BM_StoreTick(benchmark::State& state) {
  ActivityStore store(week().root());
  const Date now = WeekOfActivity::now();
  const std::string revision(64, 'a');
  for (const ActivityEpisode& episode : store.episodes().toVector()) {
    if (episode.state == ActivityEpisodeState::queued && store.beginEpisode(episode.id, revision, now)) {
      const ActivityEpisodeResult result{"Notes",
                                         "Edited the notes.",
                                         {episode.intervals.front().observationID},
                                         "m",
                                         "activity-summary-v2",
                                         1,
                                         1,
                                         now};
      store.completeEpisode(episode.id, revision, result);
    }
  }
  std::size_t built = 0;
  for (std::vector<ActivityEpisodeSyncItem> batch = store.pendingEpisodeSync(50); !batch.empty();
       batch = store.pendingEpisodeSync(50)) {
    built += batch.size();
    store.markEpisodesSynced(batch);
  }
  int n = observationsPerDay * days;
  Observation open = sampleObservation(n);
  open.end = open.start;
  store.insertCapture(open, std::nullopt);
  for (auto _ : state) {
    open.end = open.start + interval;
    store.save(open);
    Observation next = sampleObservation(++n);
    next.end = next.start;
    store.insertCapture(next, std::nullopt);
    benchmark::DoNotOptimize(store.refreshSnapshot(next.start, false, week().calendar()));
    benchmark::DoNotOptimize(store.pendingEpisodeSync(50));
    benchmark::DoNotOptimize(store.nextEpisode(next.start));
    open = next;
  }
  state.counters["synced_episodes"] = static_cast<double>(built);
}
BENCHMARK(BM_StoreTick)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
}  // namespace tallyvane
