#include "foundation/DateIntervals.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace tallyvane {
namespace {

using Intervals = std::vector<DateInterval>;

Intervals spans(std::initializer_list<std::pair<double, double>> pairs) {
  Intervals result;
  for (const auto& [start, end] : pairs) {
    result.push_back({Date(start), Date(end)});
  }
  return result;
}

TEST(DateIntervalsTest, UnionMergesOverlappingAndTouchingIntervals) {
  struct Case {
    Intervals input;
    Intervals expected;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {spans({{5, 5}, {7, 7}, {9, 3}}), {}},
      {spans({{0, 10}, {10, 20}}), spans({{0, 20}})},
      {spans({{0, 30}, {10, 20}}), spans({{0, 30}})},
      {spans({{20, 30}, {0, 10}}), spans({{0, 10}, {20, 30}})},
      {spans({{40, 50}, {0, 10}, {5, 15}, {15, 15}, {45, 60}, {16, 20}}),
       spans({{0, 15}, {16, 20}, {40, 60}})},
      {spans({{0.25, 0.5}, {0.5, 0.75}}), spans({{0.25, 0.75}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateIntervals::unionOf(c.input), c.expected) << ::testing::PrintToString(c.input);
  }
}

TEST(DateIntervalsTest, SubtractLeavesTheUncoveredPiecesInOrder) {
  struct Case {
    Intervals covering;
    DateInterval from;
    Intervals expected;
  };
  const DateInterval zeroToTen{Date(0), Date(10)};
  const std::vector<Case> cases = {
      {{}, zeroToTen, spans({{0, 10}})},
      {{}, {Date(4), Date(4)}, {}},
      {spans({{2, 4}, {6, 8}}), zeroToTen, spans({{0, 2}, {4, 6}, {8, 10}})},
      {spans({{-5, 3}}), zeroToTen, spans({{3, 10}})},
      {spans({{0, 10}}), zeroToTen, {}},
      {spans({{-5, 0}}), zeroToTen, spans({{0, 10}})},
      {spans({{10, 15}}), zeroToTen, spans({{0, 10}})},
      {spans({{-5, 2}, {8, 20}}), zeroToTen, spans({{2, 8}})},
      // Walked as given, never sorted here.
      {spans({{6, 8}, {2, 4}}), zeroToTen, spans({{0, 6}, {8, 10}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateIntervals::subtract(c.covering, c.from), c.expected)
        << ::testing::PrintToString(c.covering);
  }
}

}  // namespace
}  // namespace tallyvane
