#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/NumberedUuid.h"
#include "activity/ActivityEpisode.h"
#include "activity/Observation.h"
#include "foundation/AtomicFile.h"
#include "foundation/Uuid.h"
#include "support/FileTestHelpers.h"

namespace tallyvane {

// Readable failure messages: the stored JSON form.
inline void PrintTo(const Observation& observation, std::ostream* out) {
  *out << observation.toJson().dump();
}
inline void PrintTo(const ActivityEpisode& episode, std::ostream* out) {
  *out << episode.toJson().dump();
}

}  // namespace tallyvane

namespace tallyvane::testing {

inline Uuid idNumber(int n) {
  return numberedUuid(n);
}

inline Observation observationAt(int n, double start, double end,
                                 TrackingDisposition disposition = TrackingDisposition::review) {
  Observation observation =
      Observation::make(Date(start), Date(end), "Editor", "org.example.editor", "Notes " + std::to_string(n),
                        "some text", std::nullopt, disposition, [n] { return idNumber(n); });
  return observation;
}

inline Classification classificationNamed(const std::string& model) {
  Classification classification;
  classification.model = model;
  classification.category = ChoiceAnswer("development", {{"development", 1.0}}, 1.0);
  classification.context = ChoiceAnswer("work", {{"work", 1.0}}, 1.0);
  classification.project = ChoiceAnswer("none", {{"none", 1.0}}, 1.0);
  classification.classifiedAt = Date(100);
  return classification;
}

}  // namespace tallyvane::testing
