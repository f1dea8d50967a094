#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "activity/ActivityDay.h"
#include "activity/ActivityEpisode.h"
#include "activity/ActivitySession.h"
#include "activity/DayCalendarLayout.h"
#include "activity/Observation.h"
#include "foundation/Calendar.h"

namespace tallyvane {
namespace {

constexpr int days = 7;
constexpr int observationsPerEpisode = 60;

Uuid numbered(std::uint32_t kind, std::uint32_t n) {
  Uuid::Bytes bytes{};
  bytes[0] = static_cast<std::uint8_t>(kind);
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
  }
  return Uuid(bytes);
}

struct Week {
  DateInterval busiestDay;
  std::vector<Observation> observations;
  std::vector<ActivityEpisode> episodes;
  std::vector<WorkProject> projects;
};

// Seven full days of observations every `step` seconds with realistic evidence, grouped into
// episodes of 60 observations; every third episode carries a summary.
Week makeWeek(double step) {
  const Calendar calendar = Calendar::named("Europe/Berlin");
  const DateInterval first = *calendar.dayInterval(Date::fromUnix(1772362800));
  static const char* applications[] = {"Editor", "Browser", "Terminal", "Mail", "Chat", "Calendar", "Notes"};
  static const char* categories[] = {"development", "research", "communication", "writing", "planning"};
  Week week;
  for (int i = 0; i < 10; ++i) {
    week.projects.push_back({"p" + std::to_string(i), "Project " + std::to_string(i), ""});
  }
  const std::string text(1500, 'x');
  const auto count = static_cast<std::uint32_t>(days * 86400 / step);
  week.observations.reserve(count);
  std::vector<ActivityEpisodeInterval> slices;
  std::uint32_t episodeNumber = 0;
  for (std::uint32_t n = 0; n < count; ++n) {
    Observation o;
    o.id = numbered(1, n);
    o.start = first.start + n * step;
    o.end = o.start + step;
    o.application = applications[n / 7 % 7];
    o.bundleIdentifier = "com.example." + std::string(applications[n / 7 % 7]);
    o.windowTitle = "Window " + std::to_string(n % 50);
    o.text = text;
    o.disposition = TrackingDisposition::work;
    Classification classification;
    classification.category.choice = categories[n / 11 % 5];
    classification.project.choice = "p" + std::to_string(n / 13 % 10);
    o.classification = classification;
    slices.push_back({o.id, o.start, o.end});
    week.observations.push_back(std::move(o));
    if (slices.size() == observationsPerEpisode || n + 1 == count) {
      ActivityEpisode episode =
          ActivityEpisode::make(numbered(2, episodeNumber), std::move(slices), ActivityEpisodeState::queued);
      if (episodeNumber % 3 == 0) {
        episode.state = ActivityEpisodeState::complete;
        episode.result = ActivityEpisodeResult{
            "Title", "Summary " + std::to_string(episodeNumber), {}, "m", "1", 0, 0, episode.end()};
      }
      week.episodes.push_back(std::move(episode));
      slices.clear();
      ++episodeNumber;
    }
  }
  week.busiestDay = *calendar.dayInterval(first.start + 3 * 86400 + 43200);
  return week;
}

// Argument: seconds between observations (60, 30, 15); 15 is the real pace.
void BM_ActivityDayOfBusiestDay(benchmark::State& state) {
  const Week week = makeWeek(static_cast<double>(state.range(0)));
  for (auto _ : state) {
    ActivityDay activityDay(week.busiestDay, week.episodes, week.observations, week.projects);
    benchmark::DoNotOptimize(activityDay);
  }
  state.counters["observationsPerDay"] = 86400.0 / static_cast<double>(state.range(0));
  state.counters["blocks"] = static_cast<double>(
      ActivityDay(week.busiestDay, week.episodes, week.observations, week.projects).blocks().size());
  state.SetComplexityN(86400 / state.range(0));
}
BENCHMARK(BM_ActivityDayOfBusiestDay)->Arg(60)->Arg(30)->Arg(15)->Unit(benchmark::kMillisecond)->Complexity();

// Sessions spread over one day, each `length` seconds long (short ones stack, long ones overlap).
std::vector<ActivitySession> sessionsOfOneDay(int count, double length, DateInterval day) {
  std::vector<ActivityEpisode> episodes;
  const double step = 86400.0 / count;
  for (int i = 0; i < count; ++i) {
    const Date start = day.start + i * step;
    episodes.push_back(ActivityEpisode::make(
        numbered(3, static_cast<std::uint32_t>(i)),
        {{numbered(4, static_cast<std::uint32_t>(i)), start, start + length}}, ActivityEpisodeState::queued));
  }
  // A span limit of 0 keeps every episode in a session of its own.
  return ActivitySession::group(episodes, day, 0, 1e9);
}

void BM_DayLayoutSingleColumn(benchmark::State& state) {
  const DateInterval day = *Calendar::named("Europe/Berlin").dayInterval(Date::fromUnix(1772362800));
  const auto sessions =
      sessionsOfOneDay(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)), day);
  for (auto _ : state) {
    auto placements = DayCalendarLayout::singleColumnPlacements(sessions, day, 900, 60);
    benchmark::DoNotOptimize(placements);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DayLayoutSingleColumn)
    ->ArgsProduct({{75, 150, 300, 600, 1200}, {120, 7200}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tallyvane
