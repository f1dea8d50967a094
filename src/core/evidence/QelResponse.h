#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "activity/ChoiceAnswer.h"
#include "activity/Classification.h"
#include "evidence/QelRequest.h"
#include "foundation/Date.h"
#include "foundation/StrictJson.h"

namespace tallyvane {

// The model's answer to a classification request.
struct QelResponse {
  struct Usage {
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;

    bool operator==(const Usage&) const = default;
  };

  std::string model;
  std::map<std::string, ChoiceAnswer> answers;
  Usage usage;

  bool operator==(const QelResponse&) const = default;

  // Throws JsonFormatError when a key is missing or a value has the wrong type.
  static QelResponse fromJson(const Json& json);

  // The classification the answer gives for `request`, classified at `now`. Throws
  // ClassificationError::invalidResponse() for any shortcoming, without saying which.
  Classification validated(const QelRequest& request, Date now) const;
};

}  // namespace tallyvane
