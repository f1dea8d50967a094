#include "timers/TodaySummary.h"

#include <gtest/gtest.h>

#include "activity/TallyvaneAPIError.h"

namespace tallyvane {
namespace {

Decimal d(std::string_view text) {
  return Decimal::parse(text).value();
}

std::vector<TodayMoney> money(std::vector<std::pair<std::string, std::string>> amounts) {
  std::vector<TodayMoney> result;
  for (auto& [code, amount] : amounts) {
    result.push_back({code, d(amount)});
  }
  return result;
}

TEST(TodaySummaryTest, DecodesEarningsValueAndLiveRates) {
  const TodaySummary summary = TodaySummary::decode(R"({
    "trackedSeconds": 3600,
    "earnings": [{"currency": "USD", "amount": "12.5"},
                 {"currency": "EUR", "amount": "not a number", "centSeconds": "4500000"},
                 {"currency": "USD", "amount": "1", "centSeconds": null}],
    "billableValue": [{"currency": "USD", "centSeconds": "7200000"}],
    "live": {"serverNow": "2025-03-04T22:00:00.000Z", "dayEnd": "2025-03-04T23:00:00Z",
             "timers": [{"currency": "USD", "payRateCents": 6000, "billableRateCents": null},
                        {"currency": "EUR", "payRateCents": 0, "billableRateCents": 9000}]},
    "ignored": true})");
  EXPECT_EQ(summary.trackedSeconds, 3600);
  EXPECT_EQ(summary.pay,
            (std::map<std::string, Decimal>{{"EUR", Decimal(4'500'000)}, {"USD", Decimal(4'860'000)}}));
  EXPECT_EQ(summary.value, (std::map<std::string, Decimal>{{"USD", Decimal(7'200'000)}}));
  EXPECT_EQ(summary.running,
            (std::vector<TodaySummary::RunningRate>{{"USD", 6000, std::nullopt}, {"EUR", 0, 9000}}));
  EXPECT_EQ(summary.secondsLeftInDay, 3600.0);
  EXPECT_TRUE(summary.showsProfit());

  const TodaySummary empty = TodaySummary::decode(R"({"trackedSeconds": 0, "earnings": [], "live": null})");
  EXPECT_TRUE(empty.money(100).empty());
  EXPECT_FALSE(empty.showsProfit());
  EXPECT_EQ(empty.trackedSecondsAfter(1e6), 0);

  const TodaySummary past = TodaySummary::decode(R"({"trackedSeconds": 5, "earnings": [], "live":
    {"serverNow": "2025-03-04T23:00:01Z", "dayEnd": "2025-03-04T23:00:00Z", "timers": [{"currency": "USD",
    "payRateCents": 100}]}})");
  EXPECT_EQ(past.secondsLeftInDay, 0.0);
  EXPECT_EQ(past.trackedSecondsAfter(60), 5);
}

TEST(TodaySummaryTest, RefusesInvalidAnswers) {
  const std::string earnings = R"("earnings": [{"currency": "USD", "amount": "1"}])";
  const std::string cases[] = {
      R"({"trackedSeconds": -1, "earnings": []})",
      R"({"trackedSeconds": 1.5, "earnings": []})",
      R"({"earnings": []})",
      R"({"trackedSeconds": 0})",
      R"({"trackedSeconds": 0, "earnings": [{"currency": "USD", "amount": 12.5}]})",
      R"({"trackedSeconds": 0, "earnings": [{"currency": "USD", "amount": "twelve"}]})",
      R"({"trackedSeconds": 0, "earnings": [{"currency": "USD", "amount": ""}]})",
      R"({"trackedSeconds": 0, "earnings": [{"currency": "USD", "amount": "1", "centSeconds": "-5"}]})",
      R"({"trackedSeconds": 0, "earnings": [{"currency": "USD", "amount": "1", "centSeconds": "5.0"}]})",
      R"({"trackedSeconds": 0, "earnings": [{"currency": "USD", "amount": "1", "centSeconds": " 5"}]})",
      R"({"trackedSeconds": 0, "earnings": [{"currency": "USD", "amount": "1", "centSeconds": ""}]})",
      R"({"trackedSeconds": 0, "earnings": [{"currency": "USD", "amount": "1", "centSeconds": 5}]})",
      R"({"trackedSeconds": 0, "earnings": [], "billableValue": [{"currency": "USD"}]})",
      R"({"trackedSeconds": 0, "earnings": [], "live": {"serverNow": "2025-03-04T22:00:00Z",
          "dayEnd": "2025-03-04T23:00:00Z", "timers": [{"currency": "USD", "payRateCents": -1}]}})",
      R"({"trackedSeconds": 0, "earnings": [], "live": {"serverNow": "2025-03-04T22:00:00Z",
          "dayEnd": "2025-03-04T23:00:00Z", "timers": [{"currency": "USD", "payRateCents": 1,
          "billableRateCents": -1}]}})",
      R"({"trackedSeconds": 0, "earnings": [], "live": {"serverNow": "yesterday",
          "dayEnd": "2025-03-04T23:00:00Z", "timers": []}})",
      "[]",
  };
  for (const std::string& body : cases) {
    try {
      (void)TodaySummary::decode(body);
      ADD_FAILURE() << body;
    } catch (const TallyvaneAPIError& error) {
      EXPECT_EQ(error.kind(), TallyvaneAPIError::Kind::invalidResponse) << body;
    }
  }
}

TEST(TodaySummaryTest, ExtrapolatesWhileTimersRun) {
  TodaySummary two{100, {}, std::nullopt, {{"USD", 0, std::nullopt}, {"USD", 0, std::nullopt}}, 60.0};
  const struct {
    double after;
    std::int64_t tracked;
  } cases[] = {{90.9, 220}, {-5, 100}, {0.99, 100}, {59.5, 218}};
  for (const auto& c : cases) {
    EXPECT_EQ(two.trackedSecondsAfter(c.after), c.tracked) << c.after;
  }
  two.secondsLeftInDay.reset();
  EXPECT_EQ(two.trackedSecondsAfter(90.9), 280);

  // One timer at 6,000 cents an hour: 60 seconds later one more unit of earnings, or one less
  // unit of profit when a value list is present but the timer has no billable rate.
  TodaySummary earning{0, {{"USD", d("4500000")}}, std::nullopt, {{"USD", 6000, std::nullopt}}, std::nullopt};
  EXPECT_EQ(earning.money(0), money({{"USD", "12.5"}}));
  EXPECT_EQ(earning.money(60), money({{"USD", "13.5"}}));
  earning.value = std::map<std::string, Decimal>{};
  EXPECT_EQ(earning.money(60), money({{"USD", "-13.5"}}));
  earning.running = {{"USD", 6000, 9000}};
  EXPECT_EQ(earning.money(60), money({{"USD", "-12"}}));

  // Currencies of pay and value together, sorted by code; a third of a cent stays exact enough.
  const TodaySummary mixed{0,
                           {{"USD", d("120000")}, {"CHF", d("1")}},
                           std::map<std::string, Decimal>{{"AUD", d("720000")}},
                           {},
                           std::nullopt};
  const std::vector<TodayMoney> amounts = mixed.money(10);
  ASSERT_EQ(amounts.size(), 3u);
  EXPECT_EQ(amounts[0], (TodayMoney{"AUD", Decimal(2)}));
  EXPECT_EQ(amounts[1].currency, "CHF");
  EXPECT_EQ(amounts[2], (TodayMoney{"USD", Decimal(0) - Decimal(1) / Decimal(3)}));
}

TEST(TodaySummaryTest, FormatsWholeUnitsRoundingHalvesAwayFromZero) {
  const struct {
    std::string currency;
    std::string amount;
    std::string locale;
    std::string expected;
  } cases[] = {
      {"USD", "12.5", "en_US", "$13"},
      {"USD", "2.49", "en_US", "$2"},
      {"USD", "-2.5", "en_US", "-$3"},
      {"USD", "1234567.5", "en_US", "$1,234,568"},
      {"EUR", "2.5", "de_DE", "3\u00A0\u20AC"},
      {"JPY", "0.4", "en_US", "\u00A50"},
      {"USD", "0.4999999999999999999999999999999999999", "en_US", "$0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((TodayMoney{c.currency, d(c.amount)}.formatted(c.locale)), c.expected)
        << c.amount << " " << c.locale;
  }
}

}  // namespace
}  // namespace tallyvane
