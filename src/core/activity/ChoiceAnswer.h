#pragma once

#include <map>
#include <set>
#include <string>

#include "foundation/StrictJson.h"

namespace tallyvane {

// One answered choice question of the AI model.
struct ChoiceAnswer {
  // The least confidence, and the least probability of the chosen option, to act on.
  static constexpr double confidenceThreshold = 0.85;

  std::string type = "choice";
  std::string choice;
  std::map<std::string, double> probabilities;
  double confidence = 0;

  ChoiceAnswer() = default;
  ChoiceAnswer(std::string choice, std::map<std::string, double> probabilities, double confidence);

  bool operator==(const ChoiceAnswer&) const = default;

  // Throws ClassificationError(invalidResponse) on the first failed check; never says which.
  void validate(const std::set<std::string>& options) const;
  // Whether the answer is confident enough to act on.
  bool isConfident() const;

  Json toJson() const;
  static ChoiceAnswer fromJson(const Json& json);
};

}  // namespace tallyvane
