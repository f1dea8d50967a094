// The store's writes to disk: sending 300 review observations back to classification at once,
// and the prune that runs every few minutes once there is nothing left to do. Each reports how
// many times the disk was asked to flush (counted by wrapping this program's fsync) and, for the
// reclassification, the longest a reader of the observations waited while it ran.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "BenchIdentifiers.h"
#include "foundation/Calendar.h"
#include "foundation/StrictJson.h"
#include "store/ActivityStore.h"

namespace {

std::atomic<std::uint64_t> flushes{0};

}  // namespace

// Every flush the store asks for passes through here on its way to the C library.
extern "C" int fsync(int fd) {
  flushes.fetch_add(1, std::memory_order_relaxed);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace tallyvane {
namespace {

using bench::sequentialID;

namespace fs = std::filesystem;

constexpr int reviewCount = 300;
constexpr double observationLength = 15;
constexpr double firstStart = 800'000'000;

Observation reviewObservation(int n) {
  const double start = firstStart + n * observationLength;
  Observation observation = Observation::make(
      Date(start), Date(start + observationLength), "Browser", "org.example.browser",
      "Page " + std::to_string(n), std::string(600, 't'), std::nullopt, TrackingDisposition::review,
      [n] { return sequentialID(static_cast<std::uint32_t>(n), 1); });
  Classification classification;
  classification.model = "classifier-small";
  classification.category = ChoiceAnswer("review", {{"review", 0.6}, {"development", 0.4}}, 0.6);
  classification.context = ChoiceAnswer("work", {{"work", 0.9}, {"personal", 0.1}}, 0.9);
  classification.project = ChoiceAnswer("none", {{"none", 1.0}}, 1.0);
  classification.classifiedAt = observation.end + 20;
  observation.classification = classification;
  return observation;
}

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "tallyvane-write-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The records are written in the store's layout without its flushes, fresh for every iteration.
void writeReviewRecords(const fs::path& root) {
  fs::create_directories(root / "records");
  for (int n = 0; n < reviewCount; ++n) {
    const Observation observation = reviewObservation(n);
    std::ofstream(root / "records" / (observation.id.string() + ".json"), std::ios::binary)
        << StrictJson::dumpCompact(observation.toJson());
  }
}

void BM_ReclassifyReview300(benchmark::State& state) {
  const Folder folder;
  std::uint64_t flushed = 0;
  double longestWait = 0;
  for (auto _ : state) {
    state.PauseTiming();
    writeReviewRecords(folder.path());
    ActivityStore store(folder.path());
    store.observations();
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    double waited = 0;
    // A reader that keeps asking for the observations while the reclassification runs, as the
    // interface does while the worker is busy.
    std::thread reader([&] {
      started = true;
      while (!done) {
        const auto before = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(store.observations());
        waited = std::max(
            waited,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
      }
    });
    while (!started) {
      std::this_thread::yield();
    }
    const std::uint64_t before = flushes.load();
    state.ResumeTiming();
    store.reclassifyReview();
    state.PauseTiming();
    flushed += flushes.load() - before;
    done = true;
    reader.join();
    longestWait = std::max(longestWait, waited);
    state.ResumeTiming();
  }
  state.counters["fsyncs"] =
      benchmark::Counter(static_cast<double>(flushed), benchmark::Counter::kAvgIterations);
  state.counters["readerWaitMs"] = longestWait;
}
BENCHMARK(BM_ReclassifyReview300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A store with a day of review observations, a deletion awaiting acknowledgement and an
// archived episode: every bookkeeping file exists, and after the first prune nothing is due.
void BM_IdlePrune(benchmark::State& state) {
  const Folder folder;
  ActivityStore store(folder.path());
  writeReviewRecords(folder.path());
  store.reconcileEpisodes(Date(firstStart + reviewCount * observationLength + 3600), true,
                          Calendar::named("UTC"));
  const std::vector<ActivityEpisode> episodes = store.episodes().toVector();
  if (episodes.size() > 1) {
    store.deleteEpisodes({episodes.back().id});
  }
  const Date cutoff(firstStart - 86400);
  store.prune(cutoff, 500'000'000);
  std::uint64_t flushed = 0;
  for (auto _ : state) {
    const std::uint64_t before = flushes.load();
    store.prune(cutoff, 500'000'000);
    flushed += flushes.load() - before;
  }
  state.counters["fsyncs"] =
      benchmark::Counter(static_cast<double>(flushed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdlePrune)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace tallyvane
