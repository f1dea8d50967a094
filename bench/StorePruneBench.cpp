// Pruning a store that holds a week of activity (8 hours a day, one observation every 15 seconds)
// plus one day past the cutoff, with 2,000 kept screenshots of 260,000 bytes each against the
// budget of 500,000,000 bytes: the first prune after opening the store (load, sensitive sweep,
// archive, deletion of the old day, image walk and budget trim) and the prune that follows it
// every few minutes once nothing is left to do.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchIdentifiers.h"
#include "foundation/StrictJson.h"
#include "store/ActivityStore.h"

namespace tallyvane {
namespace {

using bench::sequentialID;

namespace fs = std::filesystem;

constexpr double observationLength = 15;
constexpr int observationsPerDay = 8 * 3600 / 15;
constexpr int observationsPerEpisode = 60;
constexpr int keptDays = 7;
constexpr int screenshots = 2000;
constexpr std::int64_t screenshotBytes = 260'000;
constexpr std::int64_t budget = 500'000'000;
constexpr double day = 86400;
constexpr double firstDay = 800'000'000;
const Date cutoff(firstDay + day);

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The record and episode files of the week, written once; the images are recreated for every run
// as sparse files, so their sizes are real without filling the disk.
struct Template {
  fs::path folder;
  std::vector<std::string> imageNames;

  Template() {
    folder = fs::temp_directory_path() / ("tallyvane-prune-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    for (const char* name : {"records", "images", "episodes"}) {
      fs::create_directories(folder / name);
    }
    const int total = (keptDays + 1) * observationsPerDay;
    const int keptTotal = keptDays * observationsPerDay;
    std::vector<ActivityEpisodeInterval> intervals;
    std::uint32_t episodeNumber = 0;
    for (int i = 0; i < total; ++i) {
      const int dayIndex = i / observationsPerDay;
      const double start = firstDay + dayIndex * day + (i % observationsPerDay) * observationLength;
      Observation observation = Observation::make(
          Date(start), Date(start + observationLength), "Editor", "org.example.editor",
          "Notes " + std::to_string(i), std::string(400, 't'), std::nullopt, TrackingDisposition::work,
          [i] { return sequentialID(static_cast<std::uint32_t>(i), 1); });
      const int keptIndex = i - observationsPerDay;
      if (keptIndex >= 0 && (static_cast<std::int64_t>(keptIndex + 1) * screenshots / keptTotal !=
                             static_cast<std::int64_t>(keptIndex) * screenshots / keptTotal)) {
        observation.screenshot = observation.id.string() + ".jpg";
        imageNames.push_back(*observation.screenshot);
      }
      writeFile(folder / "records" / (observation.id.string() + ".json"),
                StrictJson::dumpCompact(observation.toJson()));
      intervals.push_back({observation.id, observation.start, observation.end});
      if (intervals.size() == observationsPerEpisode) {
        ActivityEpisode episode = ActivityEpisode::make(sequentialID(episodeNumber++, 2),
                                                        std::move(intervals), ActivityEpisodeState::complete);
        episode.attempts = 1;
        episode.revision = std::string(64, 'a');
        episode.result = ActivityEpisodeResult{"Notes",
                                               "Edited notes.",
                                               {episode.intervals.front().observationID},
                                               "m",
                                               "activity-summary-v2",
                                               1,
                                               1,
                                               Date(start)};
        writeFile(folder / "episodes" / (episode.id.string() + ".json"),
                  StrictJson::dumpCompact(episode.toJson()));
        intervals.clear();
      }
    }
  }
  ~Template() { fs::remove_all(folder); }

  fs::path copy(const std::string& name) const {
    const fs::path target = folder.parent_path() / (folder.filename().string() + "-" + name);
    fs::remove_all(target);
    fs::create_directories(target / "images");
    fs::copy(folder / "records", target / "records", fs::copy_options::recursive);
    fs::copy(folder / "episodes", target / "episodes", fs::copy_options::recursive);
    for (const std::string& image : imageNames) {
      std::ofstream(target / "images" / image);
      fs::resize_file(target / "images" / image, screenshotBytes);
    }
    return target;
  }
};

const Template& week() {
  static const Template instance;
  return instance;
}

void BM_FirstPruneOfAWeek(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path folder = week().copy("first");
    state.ResumeTiming();
    ActivityStore store(folder);
    store.prune(cutoff, budget);
    state.PauseTiming();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPruneOfAWeek)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SteadyPruneOfAWeek(benchmark::State& state) {
  const fs::path folder = week().copy("steady");
  ActivityStore store(folder);
  store.prune(cutoff, budget);
  for (auto _ : state) {
    store.prune(cutoff, budget);
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_SteadyPruneOfAWeek)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallyvane
