#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "activity/ChoiceAnswer.h"
#include "activity/WorkProject.h"
#include "foundation/Date.h"
#include "foundation/StrictJson.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// The validated AI answer for one observation, as stored with it.
struct Classification {
  std::string model;
  ChoiceAnswer category;
  ChoiceAnswer context;
  ChoiceAnswer project;
  std::optional<ChoiceAnswer> sensitive;
  std::int64_t inputTokens = 0;
  Date classifiedAt;
  std::optional<Uuid> reusedFromObservationID;
  std::optional<WorkProject> projectSnapshot;

  bool operator==(const Classification&) const = default;

  // A fresh answer: not reused from another observation and without a project snapshot; callers
  // set those two afterwards.
  static Classification make(std::string model, ChoiceAnswer category, ChoiceAnswer context,
                             ChoiceAnswer project, std::optional<ChoiceAnswer> sensitive,
                             std::int64_t inputTokens, Date classifiedAt);

  Json toJson() const;
  static Classification fromJson(const Json& json);
};

}  // namespace tallyvane
