#pragma once

#include <string>
#include <vector>

#include "activity/Observation.h"
#include "foundation/StrictJson.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// One classifier evaluation sample: a typical screen with the answers the classification is
// expected to give.
struct EvaluationCase {
  std::string id;
  std::string application;
  std::string text;
  std::vector<std::string> categories;  // one or two category raw values
  std::string context;                  // "work", "personal" or "uncertain"
  std::string project;                  // a sample project's id, or "none"

  bool operator==(const EvaluationCase&) const = default;

  // A new 15-second observation of the sample, awaiting classification like a captured one.
  Observation observation(const UuidGenerator& newID = Uuid::random) const;

  Json toJson() const;
  // Throws JsonFormatError when one of the six keys is missing or has the wrong type.
  static EvaluationCase fromJson(const Json& json);
};

}  // namespace tallyvane
