#include <benchmark/benchmark.h>

#include <string>

#include "foundation/Sha256.h"

namespace {

// About the size of one classification request: a few short keys and 12,000 bytes of screen text.
tallyvane::Json classificationSizedRequest() {
  std::string text;
  const std::string line =
      "Quarterly report \u2013 draft 3, section 2: revenue by region (EUR) \u00E9\u00E8\n";
  while (text.size() + line.size() <= 12000) {
    text += line;
  }
  text.resize(12000, 'x');
  return tallyvane::Json{
      {"applicationName", "Text Editor"},
      {"bundleIdentifier", "org.example.TextEditor"},
      {"windowTitle", "report-q3.odt \u2014 Text Editor"},
      {"start", "2024-03-31T01:02:03.456Z"},
      {"end", "2024-03-31T01:02:23.456Z"},
      {"workspaceID", 4711},
      {"projects",
       tallyvane::Json::array({{{"id", 1}, {"name", "Internal"}}, {{"id", 2}, {"name", "Client A"}}})},
      {"text", text},
  };
}

void BM_FingerprintClassificationSizedJson(benchmark::State& state) {
  const tallyvane::Json request = classificationSizedRequest();
  for (auto _ : state) {
    benchmark::DoNotOptimize(tallyvane::Sha256::fingerprint(request));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(tallyvane::StrictJson::dumpCompact(request).size()));
}
BENCHMARK(BM_FingerprintClassificationSizedJson);

}  // namespace
