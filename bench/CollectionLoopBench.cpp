// The Auto Track collection loop over 24 simulated hours: 5,760 ticks, 15 s apart on virtual time,
// each closing the open observation and storing a new capture of a fake front window in a real
// store folder. Reports the process's resident memory after hour 1 and after hour 24 (they should
// match: nothing the loop keeps grows with time) and the CPU time of all threads per tick.

#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "OfflineAutoTrack.h"
#include "support/app/ActivityControllerAccess.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;

// An editor window's worth of recognised text, about 2 kB.
std::string screenText() {
  std::string text;
  for (int line = 0; line < 40; ++line)
    text += "line " + std::to_string(line) + ": return value of the query in the buffer\n";
  return text;
}

void BM_CollectionLoopDay(benchmark::State& state) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("tallyvane-collection-bench-" + std::to_string(getpid()));
  const std::string text = screenText();
  for (auto _ : state) {
    std::filesystem::remove_all(root);
    bench::OfflineAutoTrack offline(root);
    rt::ManualExecutor& executor = offline.executor;
    offline.desktop.front = "org.example.editor";
    offline.desktop.idleSeconds = 3.0;
    offline.desktop.captureScreen = [&text](bool) -> rt::Task<CapturedScreen> {
      co_return CapturedScreen{"Editor", "org.example.editor", "main.cpp", text, std::nullopt};
    };

    auto controller = std::make_unique<ActivityController>(offline.dependencies());
    // The saved sign-in is read and its store opened off the main thread first.
    executor.runUntil([&] { return ActivityControllerAccess::restored(*controller); });
    ActivityControllerAccess::makeReady(*controller);
    controller->start();
    const auto settle = [&] {
      executor.runUntil([&] {
        return executor.postedCount() == 0 && !ActivityControllerAccess::tickInFlight(*controller);
      });
    };
    settle();

    constexpr int ticksPerHour = 240;
    const double cpuStart = bench::cpuSeconds();
    double hourOne = 0;
    for (int tick = 1; tick <= 24 * ticksPerHour; ++tick) {
      executor.advance(ActivityController::tickInterval);
      settle();
      if (tick == ticksPerHour)
        hourOne = bench::residentMiB();
    }
    const double cpu = bench::cpuSeconds() - cpuStart;
    state.counters["rss_hour1_MiB"] = hourOne;
    state.counters["rss_hour24_MiB"] = bench::residentMiB();
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_us_per_tick"] = cpu * 1e6 / (24.0 * ticksPerHour);
    controller.reset();
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_CollectionLoopDay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tallyvane

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
