#include <benchmark/benchmark.h>

#include <string>

#include "evidence/ScreenText.h"

namespace {

using tallyvane::ScreenText::redactKnownSecrets;

// Typical recognised window text: prose, numbers, code and punctuation.
std::string ordinaryText(std::size_t bytes) {
  static const std::string lines =
      "Inbox (24) - Project planning for the spring release\n"
      "From: Morgan Avery <morgan@example.org>  Yesterday at 16:42\n"
      "Re: Checkout reliability review, ticket 4821 and 4822\n"
      "The build on main passed in 7 min 12 s; 1,284 tests, 0 failures.\n"
      "func verifySignature(payload: Data, header: String) -> Bool {\n"
      "    let expected = hmac(secretKey, payload)  // compare in constant time\n"
      "Invoice 2024-118 due 30 days net, total EUR 4 250.00 incl. VAT\n"
      "Meeting notes: agenda, owners, next steps - follow up Tuesday 10:30\n";
  std::string out;
  while (out.size() < bytes) {
    out += lines;
  }
  out.resize(bytes);
  return out;
}

void run(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(redactKnownSecrets(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

std::string repeated(const std::string& unit, std::size_t bytes) {
  std::string out;
  while (out.size() + unit.size() <= bytes) {
    out += unit;
  }
  return out;
}

void BM_Ordinary12KB(benchmark::State& state) {
  run(state, ordinaryText(12'000));
}
void BM_Ordinary1MB(benchmark::State& state) {
  run(state, ordinaryText(1'000'000));
}
void BM_DigitRun(benchmark::State& state) {
  run(state, std::string(12'000, '4'));
}
void BM_SpacedDigits(benchmark::State& state) {
  run(state, repeated("1 ", 12'000));
}
void BM_HyphenatedDigits(benchmark::State& state) {
  run(state, repeated("4111-", 12'000));
}
void BM_Spaces(benchmark::State& state) {
  run(state, std::string(12'000, ' '));
}
void BM_PasswordThenSpaces(benchmark::State& state) {
  run(state, "password:" + std::string(11'991, ' '));
}
void BM_ManyPasswordLabels(benchmark::State& state) {
  run(state, repeated("password ", 12'000));
}
void BM_NamesOfManyLabels(benchmark::State& state) {
  run(state, repeated("db_password_token_secret_", 12'000));
}
void BM_QueryNamesOfManyLabels(benchmark::State& state) {
  run(state, "?" + repeated("token_", 11'999));
}
void BM_UnclosedQuotedValues(benchmark::State& state) {
  run(state, "password: \"" + repeated("password: x ", 11'989));
}
void BM_UrlAuthorities(benchmark::State& state) {
  run(state, repeated("a://b:c", 12'000));
}
void BM_UnterminatedPemHeaders(benchmark::State& state) {
  run(state, repeated("-----BEGIN RSA PRIVATE KEY-----\n", 12'000));
}
void BM_UnfinishedPemLabels(benchmark::State& state) {
  run(state, repeated("-----BEGIN " + std::string(40, 'A'), 12'000));
}
void BM_UnfinishedJwts(benchmark::State& state) {
  run(state, repeated("eyJ-", 12'000));
}
void BM_HyphenatedTokens(benchmark::State& state) {
  run(state, repeated("sk-a", 12'000) + "\xC3\xA9");
}
void BM_SlackLike(benchmark::State& state) {
  run(state, repeated("xoxb-", 12'000));
}

BENCHMARK(BM_Ordinary12KB);
BENCHMARK(BM_Ordinary1MB);
BENCHMARK(BM_DigitRun);
BENCHMARK(BM_SpacedDigits);
BENCHMARK(BM_HyphenatedDigits);
BENCHMARK(BM_Spaces);
BENCHMARK(BM_PasswordThenSpaces);
BENCHMARK(BM_ManyPasswordLabels);
BENCHMARK(BM_NamesOfManyLabels);
BENCHMARK(BM_QueryNamesOfManyLabels);
BENCHMARK(BM_UnclosedQuotedValues);
BENCHMARK(BM_UrlAuthorities);
BENCHMARK(BM_UnterminatedPemHeaders);
BENCHMARK(BM_UnfinishedPemLabels);
BENCHMARK(BM_UnfinishedJwts);
BENCHMARK(BM_HyphenatedTokens);
BENCHMARK(BM_SlackLike);

}  // namespace
