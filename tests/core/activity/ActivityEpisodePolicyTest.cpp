#include "activity/ActivityEpisodePolicy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "EpisodeFixtures.h"

namespace tallyvane {
namespace {

using namespace episodefixtures;
using State = ActivityEpisodeState;

struct Expected {
  std::optional<Uuid> id;  // checked when given; new episodes get counting identifiers
  State state;
  std::vector<ActivityEpisodeInterval> slices;
};

struct Scenario {
  std::string name;
  std::string zone;
  std::vector<ActivityEpisode> episodes;
  std::vector<Observation> observations;
  Date now;
  bool closing;
  std::vector<Expected> expected;
};

const Uuid O1 = id(1);
const Uuid O2 = id(2);
const Uuid O5 = id(5);
const Uuid E0 = id(0xC);
const Uuid E1 = id(0xD);

Observation corrected(Observation o, TrackingDisposition to) {
  o.corrections = std::vector<ActivityCorrection>{{o.end, to, ActivityCategory::development, std::nullopt}};
  return o;
}

std::vector<Scenario> scenarios() {
  const std::string sp = "America/Sao_Paulo";
  const std::string berlin = "Europe/Berlin";
  // São Paulo's last spring-forward skipped midnight: 2018-11-04 began at 01:00.
  const Date spGapStart = localTime(sp, 2018, 11, 3, 23, 59, 50);
  const Date spGapCut = localTime(sp, 2018, 11, 4, 1, 0);
  const Date spEpisodeStart = localTime(sp, 2018, 11, 3, 23, 50);
  // Its last fall-back repeated 23:00-24:00 of 2019-02-16; earliest picks the first pass.
  const Date spRepeatFirst = localTime(sp, 2019, 2, 16, 23, 59, 50);
  const Date spMidnightAfterRepeat = localTime(sp, 2019, 2, 17, 0, 0);
  // A collecting episode reconciled with Berlin's calendar in summer: 22:00 UTC is Berlin midnight.
  const Date berlinMidnight = localTime(berlin, 2026, 6, 2, 0, 0);

  auto midnight = [](const std::string& zone, Date start, Date cut, Date end) {
    return Scenario{"midnight in " + zone + " after " + std::to_string(start.secondsSinceReferenceDate()),
                    zone,
                    {},
                    {observation(O1, start, end)},
                    end + 5,
                    false,
                    {{std::nullopt, State::queued, {{O1, start, cut}}},
                     {std::nullopt, State::collecting, {{O1, cut, end}}}}};
  };

  return {
      {"nothing", "UTC", {}, {}, utc(9, 0), false, {}},
      {"all collecting but the last by start are queued",
       "UTC",
       {episode(E1, {{O2, utc(9, 5), utc(9, 5, 10)}}), episode(E0, {{O1, utc(9, 0), utc(9, 0, 10)}})},
       {},
       utc(9, 5, 20),
       false,
       {{E0, State::queued, {{O1, utc(9, 0), utc(9, 0, 10)}}},
        {E1, State::collecting, {{O2, utc(9, 5), utc(9, 5, 10)}}}}},
      {"equal collecting starts: the later in input order stays active",
       "UTC",
       {episode(E1, {{O1, utc(9, 0), utc(9, 0, 10)}}), episode(E0, {{O1, utc(9, 0), utc(9, 0, 10)}})},
       {},
       utc(9, 0, 15),
       false,
       {{E0, State::collecting, {{O1, utc(9, 0), utc(9, 0, 10)}}},
        {E1, State::queued, {{O1, utc(9, 0), utc(9, 0, 10)}}}}},
      midnight("UTC", utc(23, 59, 50), localTime("UTC", 2026, 6, 2, 0, 0), utc(23, 59, 50) + 20),
      midnight(berlin, localTime(berlin, 2026, 3, 28, 23, 59, 50), localTime(berlin, 2026, 3, 29, 0, 0),
               localTime(berlin, 2026, 3, 29, 0, 0, 10)),
      midnight(berlin, localTime(berlin, 2026, 3, 29, 23, 59, 50), localTime(berlin, 2026, 3, 30, 0, 0),
               localTime(berlin, 2026, 3, 30, 0, 0, 10)),
      midnight(berlin, localTime(berlin, 2026, 10, 25, 23, 59, 50), localTime(berlin, 2026, 10, 26, 0, 0),
               localTime(berlin, 2026, 10, 26, 0, 0, 10)),
      midnight(sp, spGapStart, spGapCut, spGapStart + 20),
      midnight(sp, spMidnightAfterRepeat - 10, spMidnightAfterRepeat, spMidnightAfterRepeat + 10),
      {"a repeated local hour is the same day",
       sp,
       {},
       {observation(O1, spRepeatFirst, spRepeatFirst + 20)},
       spRepeatFirst + 25,
       false,
       {{std::nullopt, State::collecting, {{O1, spRepeatFirst, spRepeatFirst + 20}}}}},
      {"the window of an episode begun before a skipped midnight ends with its day",
       sp,
       {episode(E1, {{O1, spEpisodeStart, spGapCut - 5}})},
       {observation(O1, spEpisodeStart, spGapCut - 5), observation(O2, spGapCut - 5, spGapCut + 10)},
       spGapCut + 12,
       false,
       {{E1, State::queued, {{O1, spEpisodeStart, spGapCut - 5}, {O2, spGapCut - 5, spGapCut}}},
        {std::nullopt, State::collecting, {{O2, spGapCut, spGapCut + 10}}}}},
      {"the calendar of the call bounds a collecting episode",
       berlin,
       {episode(E1, {{O1, berlinMidnight - 600, berlinMidnight - 5}})},
       {observation(O1, berlinMidnight - 600, berlinMidnight - 5),
        observation(O2, berlinMidnight - 5, berlinMidnight + 10)},
       berlinMidnight + 12,
       false,
       {{E1,
         State::queued,
         {{O1, berlinMidnight - 600, berlinMidnight - 5}, {O2, berlinMidnight - 5, berlinMidnight}}},
        {std::nullopt, State::collecting, {{O2, berlinMidnight, berlinMidnight + 10}}}}},
      {"a piece across the window end is split there",
       "UTC",
       {},
       {observation(O1, utc(9, 0), utc(9, 14, 50)), observation(O2, utc(9, 14, 50), utc(9, 15, 5))},
       utc(9, 15, 10),
       false,
       {{std::nullopt, State::queued, {{O1, utc(9, 0), utc(9, 14, 50)}, {O2, utc(9, 14, 50), utc(9, 15)}}},
        {std::nullopt, State::collecting, {{O2, utc(9, 15), utc(9, 15, 5)}}}}},
      {"a piece starting exactly at the window end begins a new episode",
       "UTC",
       {episode(E1, {{O1, utc(9, 0), utc(9, 14, 50)}})},
       {observation(O1, utc(9, 0), utc(9, 14, 50)), observation(O2, utc(9, 15), utc(9, 15, 10))},
       utc(9, 15, 12),
       false,
       {{E1, State::queued, {{O1, utc(9, 0), utc(9, 14, 50)}}},
        {std::nullopt, State::collecting, {{O2, utc(9, 15), utc(9, 15, 10)}}}}},
      {"a gap of 120 seconds closes",
       "UTC",
       {},
       {observation(O1, utc(10, 0), utc(10, 0, 20)), observation(O2, utc(10, 2, 20), utc(10, 2, 40))},
       utc(10, 2, 45),
       false,
       {{std::nullopt, State::queued, {{O1, utc(10, 0), utc(10, 0, 20)}}},
        {std::nullopt, State::collecting, {{O2, utc(10, 2, 20), utc(10, 2, 40)}}}}},
      {"a gap of 119 seconds stays inside the episode",
       "UTC",
       {},
       {observation(O1, utc(10, 0), utc(10, 0, 20)), observation(O2, utc(10, 2, 19), utc(10, 2, 39))},
       utc(10, 2, 45),
       false,
       {{std::nullopt,
         State::collecting,
         {{O1, utc(10, 0), utc(10, 0, 20)}, {O2, utc(10, 2, 19), utc(10, 2, 39)}}}}},
      {"final test: 120 seconds since the end closes",
       "UTC",
       {episode(E1, {{O1, utc(9, 0), utc(9, 0, 20)}})},
       {},
       utc(9, 2, 20),
       false,
       {{E1, State::queued, {{O1, utc(9, 0), utc(9, 0, 20)}}}}},
      {"final test: 119 seconds since the end stays open",
       "UTC",
       {episode(E1, {{O1, utc(9, 0), utc(9, 0, 20)}})},
       {},
       utc(9, 2, 19),
       false,
       {{E1, State::collecting, {{O1, utc(9, 0), utc(9, 0, 20)}}}}},
      {"final test: now at the window end closes",
       "UTC",
       {episode(E1, {{O1, utc(9, 0), utc(9, 14, 50)}})},
       {},
       utc(9, 15),
       false,
       {{E1, State::queued, {{O1, utc(9, 0), utc(9, 14, 50)}}}}},
      {"closing queues whatever now is",
       "UTC",
       {},
       {observation(O1, utc(9, 0), utc(9, 0, 10))},
       utc(9, 0, 10),
       true,
       {{std::nullopt, State::queued, {{O1, utc(9, 0), utc(9, 0, 10)}}}}},
      {"a growing observation extends its slice",
       "UTC",
       {episode(E1, {{O1, utc(10, 0), utc(10, 0, 10)}})},
       {observation(O1, utc(10, 0), utc(10, 0, 20))},
       utc(10, 0, 21),
       false,
       {{E1, State::collecting, {{O1, utc(10, 0), utc(10, 0, 20)}}}}},
      {"an interrupted observation continues in a new episode",
       "UTC",
       {episode(E1, {{O1, utc(10, 0), utc(10, 0, 5)}}),
        episode(E0, {{O1, utc(10, 0, 5), utc(10, 0, 12)}}, State::generating)},
       {observation(O1, utc(10, 0), utc(10, 0, 20))},
       utc(10, 0, 21),
       false,
       {{E1, State::queued, {{O1, utc(10, 0), utc(10, 0, 5)}}},
        {E0, State::generating, {{O1, utc(10, 0, 5), utc(10, 0, 12)}}},
        {std::nullopt, State::collecting, {{O1, utc(10, 0, 12), utc(10, 0, 20)}}}}},
      {"slices of one observation in several episodes, listed out of time order, claim their time",
       "UTC",
       {episode(E0, {{O1, utc(10, 0, 5), utc(10, 0, 12)}}, State::complete),
        episode(E1, {{O1, utc(10, 0), utc(10, 0, 5)}}, State::queued)},
       {observation(O1, utc(10, 0), utc(10, 0, 12))},
       utc(10, 0, 13),
       false,
       {{E1, State::queued, {{O1, utc(10, 0), utc(10, 0, 5)}}},
        {E0, State::complete, {{O1, utc(10, 0, 5), utc(10, 0, 12)}}}}},
      {"backdated time closes the collecting episode",
       "UTC",
       {episode(E1, {{O5, utc(9, 10), utc(9, 10, 20)}})},
       {observation(O5, utc(9, 10), utc(9, 10, 30)),
        corrected(observation(O1, utc(9, 0), utc(9, 0, 20), TrackingDisposition::privateActivity),
                  TrackingDisposition::work)},
       utc(9, 10, 31),
       false,
       {{std::nullopt, State::queued, {{O1, utc(9, 0), utc(9, 0, 20)}}},
        {E1, State::queued, {{O5, utc(9, 10), utc(9, 10, 20)}}},
        {std::nullopt, State::collecting, {{O5, utc(9, 10, 20), utc(9, 10, 30)}}}}},
      {"hidden and empty observations add nothing; work, excluded and review do",
       "UTC",
       {},
       {observation(id(3), utc(8, 0), utc(9, 0), TrackingDisposition::idle),
        observation(id(4), utc(8, 0), utc(9, 0), TrackingDisposition::privateActivity),
        observation(id(6), utc(8, 0), utc(9, 0), TrackingDisposition::unavailable),
        corrected(observation(id(7), utc(8, 0), utc(9, 0)), TrackingDisposition::idle),
        observation(id(8), utc(9, 0), utc(9, 0)),
        observation(O1, utc(9, 0), utc(9, 0, 10), TrackingDisposition::excluded),
        observation(O2, utc(9, 0, 10), utc(9, 0, 20), TrackingDisposition::review),
        observation(O5, utc(9, 0, 20), utc(9, 0, 30), TrackingDisposition::work)},
       utc(9, 0, 31),
       false,
       {{std::nullopt,
         State::collecting,
         {{O1, utc(9, 0), utc(9, 0, 10)},
          {O2, utc(9, 0, 10), utc(9, 0, 20)},
          {O5, utc(9, 0, 20), utc(9, 0, 30)}}}}},
      {"equal starts are placed by identifier text",
       "UTC",
       {},
       {observation(O2, utc(9, 0), utc(9, 0, 10)), observation(O1, utc(9, 0), utc(9, 0, 10))},
       utc(9, 0, 11),
       false,
       {{std::nullopt, State::collecting, {{O1, utc(9, 0), utc(9, 0, 10)}, {O2, utc(9, 0), utc(9, 0, 10)}}}}},
  };
}

TEST(ActivityEpisodePolicyTest, ReconcileScenarios) {
  for (const Scenario& s : scenarios()) {
    SCOPED_TRACE(s.name);
    const Calendar calendar = Calendar::named(s.zone);
    CountingIDs ids;
    const auto result = ActivityEpisodePolicy::reconcile(s.episodes, s.observations, s.now, s.closing,
                                                         calendar, std::ref(ids));
    ASSERT_EQ(result.size(), s.expected.size());
    for (std::size_t i = 0; i < result.size(); ++i) {
      SCOPED_TRACE(i);
      if (s.expected[i].id) {
        EXPECT_EQ(result[i].id, *s.expected[i].id);
      }
      EXPECT_EQ(result[i].state, s.expected[i].state);
      EXPECT_EQ(result[i].intervals, s.expected[i].slices);
    }

    // Input episodes keep their identity; only collecting ones may change, and only their slices or state.
    for (const ActivityEpisode& input : s.episodes) {
      const auto found =
          std::find_if(result.begin(), result.end(), [&](const auto& e) { return e.id == input.id; });
      ASSERT_NE(found, result.end());
      if (input.state != State::collecting) {
        EXPECT_EQ(*found, input);
      }
    }

    // Reconciling the result again changes nothing and names no new episode.
    const UuidGenerator noNewIDs = [] {
      ADD_FAILURE() << "a settled state made a new episode";
      return Uuid();
    };
    EXPECT_EQ(ActivityEpisodePolicy::reconcile(result, s.observations, s.now, s.closing, calendar, noNewIDs),
              result);
  }
}

TEST(ActivityEpisodePolicyTest, ATwentyMinuteRunFillsOneWindowAndBeginsTheNext) {
  std::vector<Observation> observations;
  for (int i = 0; i < 80; ++i) {
    observations.push_back(observation(numberedUuid(256 + i), utc(9, 0, 15.0 * i), utc(9, 0, 15.0 * i + 15)));
  }
  CountingIDs ids;
  const auto result = ActivityEpisodePolicy::reconcile({}, observations, utc(9, 20, 5), false,
                                                       Calendar::utc(), std::ref(ids));
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0].state, State::queued);
  EXPECT_EQ(result[0].intervals.size(), 60u);
  EXPECT_EQ(result[0].start(), utc(9, 0));
  EXPECT_EQ(result[0].end(), utc(9, 15));
  EXPECT_EQ(result[1].state, State::collecting);
  EXPECT_EQ(result[1].intervals.size(), 20u);
  EXPECT_EQ(result[1].start(), utc(9, 15));
  EXPECT_EQ(result[1].end(), utc(9, 20));
}

TEST(ActivityEpisodePolicyTest, ImplausibleSpansAreLeftOutSoTheWorkStaysBounded) {
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    double start;
    double end;
    std::size_t episodes;
  } cases[] = {
      {0, 86400, 96},  // a whole day: one episode per window
      {0, 86401, 0},   // a second longer
      {0, 1e300, 0},   // absurd ends
      {0, Date::distantFuture().secondsSinceReferenceDate(), 0},
      {0, 790000000, 0},
      {-1e300, 0, 0},  // an absurd start
      {0, infinity, 0},
      {-infinity, 0, 0},
      {0, std::nan(""), 0},
  };
  for (const auto& c : cases) {
    CountingIDs ids;
    const auto result = ActivityEpisodePolicy::reconcile({}, {observation(id(1), Date(c.start), Date(c.end))},
                                                         Date(1e9), true, Calendar::utc(), std::ref(ids));
    EXPECT_EQ(result.size(), c.episodes) << c.start << " " << c.end;
  }
}

}  // namespace
}  // namespace tallyvane
