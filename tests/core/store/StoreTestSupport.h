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

#include "activity/ActivityEpisode.h"
#include "activity/Observation.h"
#include "foundation/AtomicFile.h"
#include "foundation/Uuid.h"
#include "store/ActivityStore.h"
#include "support/FileTestHelpers.h"
#include "support/NumberedUuid.h"

namespace tallyvane {

// Readable failure messages: the stored JSON form.
inline void PrintTo(const Observation& observation, std::ostream* out) {
  *out << observation.toJson().dump() << (observation.textInRecord ? " (text in its record)" : "");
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

// Every stored observation with the screen text of its record, latest start first: what the records
// hold, where `observations()` leaves the text out.
inline std::vector<Observation> withText(ActivityStore& store) {
  std::vector<Uuid> ids;
  for (const Observation& observation : store.observations()) {
    ids.push_back(observation.id);
  }
  return store.withScreenText(ids);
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
