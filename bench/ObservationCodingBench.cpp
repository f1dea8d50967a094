// Encoding and decoding of one stored observation record with every optional field present.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "activity/Observation.h"
#include "foundation/StrictJson.h"

namespace tallyvane {
namespace {

ChoiceAnswer categoryAnswer() {
  std::map<std::string, double> probabilities;
  for (ActivityCategory category : ActivityCategories::allCases) {
    probabilities[std::string(ActivityCategories::rawValue(category))] = 0.01;
  }
  probabilities["development"] = 0.86;
  return ChoiceAnswer("development", probabilities, 0.91);
}

ChoiceAnswer binaryAnswer(std::string choice, std::string other) {
  return ChoiceAnswer(choice, {{choice, 0.93}, {other, 0.07}}, 0.93);
}

Observation fullObservation() {
  std::string text;
  while (text.size() < 12000) {
    text += "for (auto& item : items) { total += item.seconds; } // Zeiterfassung \u2013 r\u00e9sum\u00e9\n";
  }
  text.resize(12000);
  Observation observation =
      Observation::make(Date(787000000.125), Date(787000015.5), "Code Editor", "org.example.editor",
                        "ActivityStore.cpp \u2014 tallyvane", text,
                        std::string("3F2504E0-4F89-41D3-9A0C-0305E82C3301.jpg"), TrackingDisposition::review);
  const WorkProject project{
      .id = "prj_8f3a2c", .name = "Client portal", .context = "Customer-facing web portal"};
  Classification classification = Classification::make(
      "model-large-2", categoryAnswer(), binaryAnswer("work", "personal"), binaryAnswer("prj_8f3a2c", "none"),
      binaryAnswer("no", "yes"), 2481, Date(787000020.75));
  classification.reusedFromObservationID = Uuid::random();
  classification.projectSnapshot = project;
  observation.classification = classification;
  observation.priorClassifications = std::vector{classification};
  observation.processingRevision = 1;
  observation.failure = "Qel request failed (HTTP 503).";
  observation.attempts = 2;
  observation.nextAttempt = Date(787000140);
  observation.corrections = std::vector{ActivityCorrection::make(
      TrackingDisposition::work, ActivityCategory::review, project, Date(787000300))};
  return observation;
}

void BM_EncodeObservation(benchmark::State& state) {
  const Observation observation = fullObservation();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = observation.toJson().dump();
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["recordBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeObservation);

void BM_DecodeObservation(benchmark::State& state) {
  const std::string text = fullObservation().toJson().dump();
  for (auto _ : state) {
    Observation observation = Observation::fromJson(StrictJson::parse(text));
    benchmark::DoNotOptimize(observation);
  }
  state.counters["recordBytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeObservation);

}  // namespace
}  // namespace tallyvane
