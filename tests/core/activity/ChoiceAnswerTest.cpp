#include "activity/ChoiceAnswer.h"

#include <gtest/gtest.h>

#include <limits>

#include "activity/ClassificationError.h"

namespace tallyvane {
namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

bool accepted(const ChoiceAnswer& answer, const std::set<std::string>& options = {"A", "B"}) {
  try {
    answer.validate(options);
    return true;
  } catch (const ClassificationError& error) {
    EXPECT_EQ(error.kind(), ClassificationError::Kind::invalidResponse);
    return false;
  }
}

TEST(ChoiceAnswerValidation, AcceptsOnlyWellFormedAnswers) {
  const struct {
    const char* name;
    ChoiceAnswer answer;
    bool accepted;
  } cases[] = {
      {"likely choice", {"A", {{"A", 0.7}, {"B", 0.3}}, 0.9}, true},
      {"unlikely choice", {"B", {{"A", 0.7}, {"B", 0.3}}, 0.9}, false},
      {"trailing within margin", {"B", {{"A", 0.50002}, {"B", 0.49998}}, 0.5}, true},
      {"trailing beyond margin", {"B", {{"A", 0.5002}, {"B", 0.4998}}, 0.5}, false},
      {"sum 1.019", {"A", {{"A", 0.719}, {"B", 0.3}}, 0.9}, true},
      {"sum 1.03", {"A", {{"A", 0.73}, {"B", 0.3}}, 0.9}, false},
      {"sum 0.97", {"A", {{"A", 0.67}, {"B", 0.3}}, 0.9}, false},
      {"probability above 1", {"A", {{"A", 1.2}, {"B", -0.2}}, 0.9}, false},
      {"probability below 0", {"A", {{"A", 1.1}, {"B", -0.1}}, 0.9}, false},
      {"probability not a number", {"A", {{"A", 1.0}, {"B", notANumber}}, 0.9}, false},
      {"confidence not a number", {"A", {{"A", 0.7}, {"B", 0.3}}, notANumber}, false},
      {"confidence infinite", {"A", {{"A", 0.7}, {"B", 0.3}}, infinity}, false},
      {"confidence above 1", {"A", {{"A", 0.7}, {"B", 0.3}}, 1.01}, false},
      {"choice not an option", {"C", {{"A", 0.7}, {"B", 0.3}}, 0.9}, false},
      {"extra key", {"A", {{"A", 0.7}, {"B", 0.3}, {"C", 0}}, 0.9}, false},
      {"missing option", {"A", {{"A", 1.0}}, 0.9}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accepted(c.answer), c.accepted) << c.name;
  }

  ChoiceAnswer otherType("A", {{"A", 0.7}, {"B", 0.3}}, 0.9);
  otherType.type = "Choice";
  EXPECT_FALSE(accepted(otherType));
  EXPECT_FALSE(accepted(ChoiceAnswer("A", {}, 0.9), {}));
}

TEST(ChoiceAnswerValidation, SumDifferenceOfExactlyTheToleranceFails) {
  EXPECT_FALSE(accepted(ChoiceAnswer("A", {{"A", 0.52}, {"B", 0.5}}, 0.9)));
  EXPECT_FALSE(accepted(ChoiceAnswer("B", {{"A", 0.48}, {"B", 0.5}}, 0.9)));
}

TEST(ChoiceAnswerConfidence, NeedsConfidenceAndProbabilityOfTheChoice) {
  const struct {
    ChoiceAnswer answer;
    bool confident;
  } cases[] = {
      {{"A", {{"A", 0.85}, {"B", 0.15}}, 0.85}, true},    {{"A", {{"A", 0.85}, {"B", 0.15}}, 0.849}, false},
      {{"A", {{"A", 0.849}, {"B", 0.151}}, 0.95}, false}, {{"A", {{"B", 1.0}}, 0.95}, false},
      {{"A", {{"A", notANumber}}, 0.95}, false},          {{"A", {{"A", 0.9}}, notANumber}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.answer.isConfident(), c.confident) << c.answer.toJson().dump();
  }
}

}  // namespace
}  // namespace tallyvane
