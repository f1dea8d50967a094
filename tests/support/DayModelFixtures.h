#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "activity/ActivityCorrection.h"
#include "activity/Classification.h"
#include "activity/Observation.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"
#include "support/NumberedUuid.h"

namespace tallyvane::testing {

// Identifier number n: its text ends in n in hexadecimal, so smaller n sorts first.
inline Uuid uuidNumber(int n) {
  return numberedUuid(n);
}

// An observation classified with `category` and, when given, a project choice.
inline Observation classifiedObservation(int n, Date start, Date end, std::string application,
                                         std::string category = "development",
                                         std::optional<std::string> projectID = std::nullopt) {
  Observation observation;
  observation.id = uuidNumber(n);
  observation.start = start;
  observation.end = end;
  observation.application = std::move(application);
  observation.disposition = TrackingDisposition::work;
  Classification classification;
  classification.category.choice = std::move(category);
  classification.project.choice = projectID.value_or("none");
  observation.classification = classification;
  return observation;
}

// The observation with one user correction appended.
inline Observation corrected(Observation observation, TrackingDisposition disposition,
                             ActivityCategory category, std::optional<WorkProject> project) {
  observation.corrections =
      std::vector<ActivityCorrection>{{observation.end, disposition, category, project}};
  return observation;
}

}  // namespace tallyvane::testing
