// The Auto Track refresh that finds one new observation in a store holding seven full days: 40,320
// observations of about 2 kB of screen text each, with their episodes. Reports the main thread's
// CPU time per refresh (the store's own turn runs on its serial executor) and how much resident
// memory each refresh adds, and the resident memory the controller holds once they are done.
// BM_RefreshCopyingEveryObservation measures, over the same lists, the publication the refresh used to do:
// compare the store's list with a private copy, then copy it.

#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchIdentifiers.h"
#include "OfflineAutoTrack.h"
#include "activity/ActivityEpisodePolicy.h"
#include "foundation/Calendar.h"
#include "foundation/StrictJson.h"

namespace tallyvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int weekOfCaptures = 7 * 24 * 60 * 4;
constexpr double interval = 15;
constexpr int refreshes = 30;

Observation capture(int n, Date start) {
  Observation observation;
  observation.id = bench::sequentialID(static_cast<std::uint32_t>(n), 1);
  observation.start = start;
  observation.end = start + interval;
  observation.application = "Editor";
  observation.bundleIdentifier = "org.example.editor";
  observation.windowTitle = "RefreshBench.cpp — notes " + std::to_string(n % 97);
  observation.text.assign(static_cast<std::size_t>(1000 + (n * 7919) % 2000), 'x');
  observation.disposition = TrackingDisposition::work;
  Classification classification;
  classification.model = "classifier-small";
  classification.category = ChoiceAnswer("development", {{"development", 0.9}, {"review", 0.1}}, 0.9);
  classification.context = ChoiceAnswer("work", {{"work", 0.95}, {"personal", 0.05}}, 0.95);
  classification.project = ChoiceAnswer("none", {{"none", 1.0}}, 1.0);
  classification.classifiedAt = observation.end + 20;
  observation.classification = classification;
  return observation;
}

// Writes the week (or its last `days`) ending at `end` in the store's layout and encoding, without
// the store's flushes (40,000 flushed writes would take minutes).
void seedWeek(const fs::path& folder, Date end, int days = 7) {
  { ActivityStore made(folder); }
  std::vector<Observation> observations;
  observations.reserve(weekOfCaptures);
  for (int n = weekOfCaptures - weekOfCaptures / 7 * days; n < weekOfCaptures; ++n) {
    observations.push_back(capture(n, end - (weekOfCaptures - n) * interval));
    std::ofstream(folder / "records" / (observations.back().id.string() + ".json"), std::ios::binary)
        << StrictJson::dumpCompact(observations.back().toJson());
    // The segmentation does not read the text: a week of it kept here would be most of the
    // process's peak, hiding the controller's own.
    std::string().swap(observations.back().text);
  }
  std::uint32_t next = 0;
  const std::vector<ActivityEpisode> episodes = ActivityEpisodePolicy::reconcile(
      {}, observations, end, true, Calendar::utc(), [&next] { return bench::sequentialID(next++, 2); });
  for (const ActivityEpisode& episode : episodes) {
    std::ofstream(folder / "episodes" / (episode.id.string() + ".json"), std::ios::binary)
        << StrictJson::dumpCompact(episode.toJson());
  }
}

// A signed-in controller over the seeded week, refreshed once: `storeCapture` adds one new
// observation to the store behind the controller's back, `refresh` runs one refresh.
class WeekController {
 public:
  WeekController() : root_(emptyFolder()), offline_(root_) {
    weekEnd_ = rt::wallDate(offline_.executor) - 3600;
    ActivityControllerDependencies deps = offline_.dependencies();
    deps.makeStore = [end = weekEnd_](const fs::path& folder) {
      if (!fs::exists(folder / "records"))
        seedWeek(folder, end);
      return std::make_shared<ActivityStore>(folder);
    };
    controller_ = std::make_unique<ActivityController>(std::move(deps));
    offline_.executor.runUntil([&] { return controller_->store() != nullptr; }, 600s);
    refresh();
  }
  ~WeekController() {
    controller_.reset();
    fs::remove_all(root_);
  }

  const ActivityController& controller() const { return *controller_; }

  void storeCapture() {
    controller_->store()->save(capture(weekOfCaptures + added_, weekEnd_ + added_ * interval));
    ++added_;
  }
  void refresh() {
    rt::TaskScope scope(offline_.executor);
    const rt::TaskHandle done = scope.spawn([this]() -> rt::Task<> { co_await controller_->refresh(false); });
    // Look every 10 ms, not every millisecond as ManualExecutor::runUntil does: the main thread's
    // CPU time should be the refresh's, not that of waking up while the store's turn runs.
    for (offline_.executor.runUntilIdle(); !done.done(); offline_.executor.runUntilIdle())
      std::this_thread::sleep_for(10ms);
  }

 private:
  static fs::path emptyFolder() {
    const fs::path folder =
        fs::temp_directory_path() / ("tallyvane-refresh-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    return folder;
  }

  fs::path root_;
  bench::OfflineAutoTrack offline_;
  Date weekEnd_;
  std::unique_ptr<ActivityController> controller_;
  int added_ = 0;
};

void BM_RefreshAfterOneCapture(benchmark::State& state) {
  WeekController week;
  double mainSeconds = 0;
  const double before = bench::residentMiB();
  for (auto _ : state) {
    state.PauseTiming();
    week.storeCapture();
    state.ResumeTiming();
    const double start = bench::threadCpuSeconds();
    week.refresh();
    mainSeconds += bench::threadCpuSeconds() - start;
  }
  state.counters["observations"] = static_cast<double>(week.controller().observations().size());
  state.counters["main_ms_per_refresh"] = mainSeconds * 1e3 / refreshes;
  state.counters["rss_MiB_per_refresh"] = (bench::residentMiB() - before) / refreshes;
  state.counters["rss_MiB"] = bench::residentMiB();
}
BENCHMARK(BM_RefreshAfterOneCapture)->Iterations(refreshes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefreshCopyingEveryObservation(benchmark::State& state) {
  WeekController week;
  std::vector<Observation> published = week.controller().observations().toVector();
  double mainSeconds = 0;
  const double before = bench::residentMiB();
  for (auto _ : state) {
    state.PauseTiming();
    week.storeCapture();
    week.refresh();
    const ObservationList read = week.controller().observations();
    state.ResumeTiming();
    const double start = bench::threadCpuSeconds();
    if (!std::equal(published.begin(), published.end(), read.begin(), read.end()))
      published = std::vector<Observation>(read.begin(), read.end());
    mainSeconds += bench::threadCpuSeconds() - start;
  }
  state.counters["main_ms_per_refresh"] = mainSeconds * 1e3 / refreshes;
  state.counters["rss_MiB_per_refresh"] = (bench::residentMiB() - before) / refreshes;
}
BENCHMARK(BM_RefreshCopyingEveryObservation)
    ->Iterations(refreshes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tallyvane

// `bench_RefreshBench --seed-week=FOLDER [DAYS]` only writes the week (or its last DAYS days), ending
// ten minutes ago, into the store folder FOLDER (bench/window-kinds/app_memory.py and
// app_store_ticks.py start the application on it).
int main(int argc, char** argv) {
  constexpr std::string_view seedOption = "--seed-week=";
  if ((argc == 2 || argc == 3) && std::string_view(argv[1]).starts_with(seedOption)) {
    const int days = argc == 3 ? std::clamp(std::atoi(argv[2]), 1, 7) : 7;
    tallyvane::seedWeek(std::string_view(argv[1]).substr(seedOption.size()), tallyvane::Date::now() - 600,
                        days);
    return 0;
  }
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
