#include "activity/ChoiceAnswer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "activity/ClassificationError.h"

namespace tallyvane {
namespace {

bool isUnitValue(double value) {
  return std::isfinite(value) && value >= 0 && value <= 1;
}

}  // namespace

ChoiceAnswer::ChoiceAnswer(std::string choiceText, std::map<std::string, double> choiceProbabilities,
                           double choiceConfidence)
    : type("choice"),
      choice(std::move(choiceText)),
      probabilities(std::move(choiceProbabilities)),
      confidence(choiceConfidence) {}

void ChoiceAnswer::validate(const std::set<std::string>& options) const {
  const auto refuse = [] { throw ClassificationError::invalidResponse(); };
  if (type != "choice")
    refuse();
  if (!options.contains(choice))
    refuse();
  if (probabilities.size() != options.size())
    refuse();
  for (const auto& [key, value] : probabilities) {
    if (!options.contains(key))
      refuse();
  }
  if (!isUnitValue(confidence))
    refuse();
  double sum = 0;
  double largest = 0;
  for (const auto& [key, value] : probabilities) {
    if (!isUnitValue(value))
      refuse();
    sum += value;
    largest = std::max(largest, value);
  }
  if (!(std::abs(sum - 1) < 0.02))
    refuse();
  // The chosen option may trail the most likely one by a rounding margin, never more.
  if (!(probabilities.at(choice) >= largest - 0.0001))
    refuse();
}

bool ChoiceAnswer::isConfident() const {
  // Comparisons with not-a-number are false, so such an answer is never confident.
  if (!(confidence >= confidenceThreshold))
    return false;
  const auto entry = probabilities.find(choice);
  return entry != probabilities.end() && entry->second >= confidenceThreshold;
}

Json ChoiceAnswer::toJson() const {
  Json probabilityObject = Json::object();
  for (const auto& [key, value] : probabilities) {
    probabilityObject[key] = value;
  }
  return Json{{"type", type},
              {"choice", choice},
              {"probabilities", std::move(probabilityObject)},
              {"confidence", confidence}};
}

ChoiceAnswer ChoiceAnswer::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  ChoiceAnswer answer;
  answer.type = StrictJson::requiredString(json, "type");
  answer.choice = StrictJson::requiredString(json, "choice");
  const Json& probabilities = StrictJson::requireObject(StrictJson::required(json, "probabilities"));
  for (const auto& [key, value] : probabilities.items()) {
    answer.probabilities[key] = StrictJson::asDouble(value);
  }
  answer.confidence = StrictJson::requiredDouble(json, "confidence");
  return answer;
}

}  // namespace tallyvane
