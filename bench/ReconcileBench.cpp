// Reconciling a week of observations, one every 15 seconds (about 40,000), with their episodes:
// what the store does on every worker pass.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchIdentifiers.h"
#include "activity/ActivityEpisodePolicy.h"
#include "foundation/Calendar.h"

namespace tallyvane {
namespace {

using bench::sequentialID;

constexpr double observationLength = 15;

struct Week {
  std::vector<Observation> observations;
  std::vector<ActivityEpisode> episodes;
  Date now;
};

Week makeWeek(int days, const Calendar& calendar) {
  Week week;
  const Date first = Date(788918400);  // 2026-01-01T00:00:00Z
  const int count = static_cast<int>(days * 86400 / observationLength);
  week.observations.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Observation o;
    o.id = sequentialID(static_cast<std::uint32_t>(i), 1);
    o.start = first + i * observationLength;
    o.end = o.start + observationLength;
    o.application = "Editor";
    o.bundleIdentifier = "org.example.editor";
    o.windowTitle = "notes.txt";
    o.text = "some recognised text";
    o.disposition = TrackingDisposition::work;
    week.observations.push_back(std::move(o));
  }
  week.now = week.observations.back().end + 5;
  std::uint32_t next = 0;
  week.episodes = ActivityEpisodePolicy::reconcile({}, week.observations, week.now, false, calendar,
                                                   [&] { return sequentialID(next++, 2); });
  return week;
}

// Everything already placed: the common pass.
void BM_ReconcileSettled(benchmark::State& state) {
  const Calendar calendar = Calendar::named("Europe/Berlin");
  const Week week = makeWeek(static_cast<int>(state.range(0)), calendar);
  for (auto _ : state) {
    auto result =
        ActivityEpisodePolicy::reconcile(week.episodes, week.observations, week.now, false, calendar);
    benchmark::DoNotOptimize(result);
  }
  state.SetComplexityN(static_cast<std::int64_t>(week.observations.size()));
  state.counters["observations"] = static_cast<double>(week.observations.size());
  state.counters["episodes"] = static_cast<double>(week.episodes.size());
}
BENCHMARK(BM_ReconcileSettled)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The newest observation grew by 15 seconds since the last pass.
void BM_ReconcileOneGrownObservation(benchmark::State& state) {
  const Calendar calendar = Calendar::named("Europe/Berlin");
  Week week = makeWeek(static_cast<int>(state.range(0)), calendar);
  week.observations.back().end += observationLength;
  week.now += observationLength;
  for (auto _ : state) {
    auto result =
        ActivityEpisodePolicy::reconcile(week.episodes, week.observations, week.now, false, calendar);
    benchmark::DoNotOptimize(result);
  }
  state.SetComplexityN(static_cast<std::int64_t>(week.observations.size()));
}
BENCHMARK(BM_ReconcileOneGrownObservation)->Arg(7)->Unit(benchmark::kMillisecond);

// Nothing placed yet: every observation is cut into new episodes.
void BM_ReconcileFromScratch(benchmark::State& state) {
  const Calendar calendar = Calendar::named("Europe/Berlin");
  const Week week = makeWeek(static_cast<int>(state.range(0)), calendar);
  std::uint32_t next = 0;
  const UuidGenerator ids = [&] { return sequentialID(next++, 3); };
  for (auto _ : state) {
    auto result = ActivityEpisodePolicy::reconcile({}, week.observations, week.now, false, calendar, ids);
    benchmark::DoNotOptimize(result);
  }
  state.SetComplexityN(static_cast<std::int64_t>(week.observations.size()));
}
BENCHMARK(BM_ReconcileFromScratch)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace tallyvane
