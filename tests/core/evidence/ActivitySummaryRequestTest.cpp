#include "evidence/ActivitySummaryRequest.h"

#include <cmath>
#include <limits>
#include <numeric>

#include <gtest/gtest.h>

#include "activity/TallyvaneAPIError.h"
#include "evidence/ActivitySummaryResponse.h"
#include "foundation/Iso8601.h"
#include "foundation/Text.h"
#include "support/NumberedUuid.h"

namespace tallyvane {
namespace {

const Date t0(700'000'000.0);

Uuid id(int n) {
  return numberedUuid(n);
}

Observation observation(int n, double start, double end, std::string application = "Editor",
                        std::string title = "", std::string text = "") {
  Observation o;
  o.id = id(n);
  o.start = t0 + start;
  o.end = t0 + end;
  o.application = std::move(application);
  o.windowTitle = std::move(title);
  o.text = std::move(text);
  return o;
}

ActivityEpisode episode(std::vector<ActivityEpisodeInterval> intervals) {
  return ActivityEpisode::make(id(9999), std::move(intervals), ActivityEpisodeState::queued);
}

ActivityEpisodeInterval slice(int n, double start, double end) {
  return {id(n), t0 + start, t0 + end};
}

// An episode with one slice per observation, each observation 10 s long.
std::pair<ActivityEpisode, std::vector<Observation>> run(const std::vector<std::string>& texts) {
  std::vector<ActivityEpisodeInterval> slices;
  std::vector<Observation> observations;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const int n = static_cast<int>(i);
    observations.push_back(observation(n, 10.0 * n, 10.0 * n + 10, "Editor", "", texts[i]));
    slices.push_back(slice(n, 10.0 * n, 10.0 * n + 10));
  }
  return {episode(slices), observations};
}

std::vector<int> sampledIndices(const ActivitySummaryRequest& request) {
  std::vector<int> indices;
  for (const auto& sample : request.samples()) {
    indices.push_back(sample.id.bytes()[14] * 256 + sample.id.bytes()[15]);
  }
  return indices;
}

void expectRefused(const ActivityEpisode& e, const std::vector<Observation>& observations, const char* what) {
  try {
    ActivitySummaryRequest request(e, observations);
    ADD_FAILURE() << what;
  } catch (const TallyvaneAPIError& error) {
    EXPECT_EQ(error.kind(), TallyvaneAPIError::Kind::invalidRequest) << what;
  }
}

TEST(ActivitySummaryRequestTest, Refusals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Observation privateByCorrection = observation(1, 0, 10);
  ActivityCorrection correction;
  correction.at = t0;
  correction.disposition = TrackingDisposition::privateActivity;
  privateByCorrection.corrections = std::vector<ActivityCorrection>{correction};
  Observation idle = observation(1, 0, 10);
  idle.disposition = TrackingDisposition::idle;
  Observation unavailable = observation(1, 0, 10);
  unavailable.disposition = TrackingDisposition::unavailable;

  expectRefused(episode({}), {observation(1, 0, 10)}, "no intervals");
  expectRefused(episode({slice(1, 0, 10)}), {observation(2, 0, 10)}, "missing observation");
  expectRefused(episode({slice(1, 0, 10)}), {observation(1, 0, 10), observation(1, 0, 10)}, "duplicate");
  expectRefused(episode({slice(1, 0, 10)}), {privateByCorrection}, "private");
  expectRefused(episode({slice(1, 0, 10)}), {idle}, "idle");
  expectRefused(episode({slice(1, 0, 10)}), {unavailable}, "unavailable");
  Observation notFinite = observation(1, 0, 10);
  notFinite.end = Date(nan);
  expectRefused(episode({slice(1, 0, 10)}), {notFinite}, "observation not finite");
  expectRefused(episode({{id(1), t0, Date(INFINITY)}}), {observation(1, 0, 10)}, "interval not finite");
  expectRefused(episode({slice(1, 0, 10), slice(1, 12, 20)}), {observation(1, 0, 20)}, "gap");
  expectRefused(episode({slice(1, 20, 30)}), {observation(1, 0, 10)}, "outside");
  expectRefused(episode({slice(1, 10, 30)}), {observation(1, 0, 10)}, "meets at an instant");
  expectRefused(episode({slice(1, 0, 10)}), {observation(1, 0, 10, " \n ")}, "blank application");
}

TEST(ActivitySummaryRequestTest, SamplesJoinSlicesAndCleanEvidence) {
  Observation odd = observation(1, 0, 30, "App password: hunter2", "Card 4111 1111 1111 1111", "text");
  odd.classification = Classification();
  odd.classification->category = ChoiceAnswer("Development", {}, 1);
  const ActivitySummaryRequest request(episode({slice(1, 10, 20), slice(1, 0, 10), slice(1, 20, 99)}),
                                       {odd, observation(1000, 0, 1), observation(1000, 0, 1)});
  ASSERT_EQ(request.samples().size(), 1u);
  const auto& sample = request.samples()[0];
  EXPECT_EQ(sample.start, Iso8601::format(t0));
  EXPECT_EQ(sample.end, Iso8601::format(t0 + 30));
  EXPECT_EQ(sample.application, "App [redacted credential]");
  EXPECT_EQ(sample.windowTitle, "Card [redacted card number]");
  EXPECT_EQ(sample.category, "unknown");
  EXPECT_EQ(request.episodeId(), id(9999));
  EXPECT_EQ(request.toJson()["samples"][0]["id"], id(1).string());
}

TEST(ActivitySummaryRequestTest, OrderAndRepeatedEvidence) {
  const ActivitySummaryRequest tied(
      episode({slice(0x0B00, 0, 10), slice(0x0A00, 0, 10), slice(3, 0, 5)}),
      {observation(0x0B00, 0, 10, "A"), observation(0x0A00, 0, 10, "B"), observation(3, 0, 10, "C")});
  EXPECT_EQ(sampledIndices(tied), (std::vector<int>{3, 0x0A00, 0x0B00}));

  struct Case {
    std::vector<std::string> texts;
    std::vector<int> kept;
  };
  for (const Case& c :
       {Case{{"A", "A", "A"}, {0, 2}}, Case{{"A", "A", "B"}, {0, 2}}, Case{{"A", "B", "A"}, {0, 1, 2}},
        Case{{"A", "A"}, {0, 1}}, Case{{"e\u0301", "\u00e9", "x"}, {0, 2}}}) {
    const auto [e, observations] = run(c.texts);
    EXPECT_EQ(sampledIndices(ActivitySummaryRequest(e, observations)), c.kept) << c.texts.size();
  }
}

TEST(ActivitySummaryRequestTest, DownSampling) {
  const auto positions = [](int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
      texts.push_back(std::to_string(i));
    }
    const auto [e, observations] = run(texts);
    return sampledIndices(ActivitySummaryRequest(e, observations));
  };
  std::vector<int> all24(24), first23(23), everySecond;
  std::iota(all24.begin(), all24.end(), 0);
  std::iota(first23.begin(), first23.end(), 0);
  first23.push_back(24);
  for (int i = 0; i <= 46; i += 2) {
    everySecond.push_back(i);
  }
  EXPECT_EQ(positions(24), all24);
  EXPECT_EQ(positions(25), first23);
  EXPECT_EQ(positions(47), everySecond);
  const auto hundred = positions(100);
  EXPECT_EQ(std::vector<int>(hundred.begin(), hundred.begin() + 8),
            (std::vector<int>{0, 4, 8, 12, 17, 21, 25, 30}));
  EXPECT_EQ(hundred.back(), 99);
}

TEST(ActivitySummaryRequestTest, EvidenceBudgetIsShared) {
  // 24 samples whose names and titles take 30 bytes each: 29,280 bytes remain for the texts.
  std::vector<ActivityEpisodeInterval> slices;
  std::vector<Observation> observations;
  for (int n = 0; n < 24; ++n) {
    observations.push_back(observation(n, n, n + 1, std::string(20, 'a'), std::string(10, 't'),
                                       n == 0 ? "" : std::string(3000, static_cast<char>('a' + n))));
    slices.push_back(slice(n, n, n + 1));
  }
  const ActivitySummaryRequest emptyFirst(episode(slices), observations);
  EXPECT_EQ(emptyFirst.samples()[1].screenText.size(), 1273u);
  observations[0].text = std::string(3000, 'z');
  const ActivitySummaryRequest full(episode(slices), observations);
  EXPECT_EQ(full.samples()[0].screenText.size(), 1220u);

  const auto [e, few] = run({std::string(5000, 'a'), std::string(5000, 'b'), std::string(5000, 'c')});
  const ActivitySummaryRequest shared(e, few);
  for (const auto& sample : shared.samples()) {
    EXPECT_EQ(sample.screenText.size(), 2000u);
  }
}

TEST(ActivitySummaryRequestTest, RevisionFollowsContentOnly) {
  const auto [e, observations] = run({"one", "two", "three"});
  const ActivitySummaryRequest request(e, observations);
  EXPECT_EQ(request.revision(), "823198a080846339241aee14efb794fa51f3e16bbf6948e39d791148dedf726f");
  std::vector<Observation> reversed(observations.rbegin(), observations.rend());
  EXPECT_EQ(ActivitySummaryRequest(e, reversed), request);

  auto changedText = observations;
  changedText[1].text = "twO";
  auto changedTime = observations;
  changedTime[2].end = changedTime[2].end + 0.001;
  auto e2 = e;
  e2.intervals.back().end = e2.intervals.back().end + 0.001;
  auto otherEpisode = e;
  otherEpisode.id = id(4242);
  for (const auto& other : {ActivitySummaryRequest(e, changedText), ActivitySummaryRequest(e2, changedTime),
                            ActivitySummaryRequest(otherEpisode, observations)}) {
    EXPECT_NE(other.revision(), request.revision());
  }
}

Json validAnswer(const ActivitySummaryRequest& request) {
  return Json{{"episodeId", request.episodeId().string()},
              {"revision", request.revision()},
              {"title", "  Fixed checkout\n"},
              {"summary", " Worked on the checkout. "},
              {"referencedObservationIds", {id(2).string(), id(0).string()}},
              {"model", " m1 "},
              {"promptVersion", "activity-summary-v2"},
              {"usage", {{"inputTokens", 10}, {"outputTokens", 0}}}};
}

TEST(ActivitySummaryResponseTest, Validation) {
  const auto [e, observations] = run({"A", "A", "A"});  // the middle sample is dropped
  const ActivitySummaryRequest request(e, observations);
  const Date now(800'000'000);
  const ActivityEpisodeResult result =
      ActivitySummaryResponse::fromJson(validAnswer(request)).validated(request, now);
  EXPECT_EQ(result, (ActivityEpisodeResult{.title = "Fixed checkout",
                                           .summary = "Worked on the checkout.",
                                           .referencedObservationIDs = {id(2), id(0)},
                                           .model = "m1",
                                           .promptVersion = "activity-summary-v2",
                                           .inputTokens = 10,
                                           .outputTokens = 0,
                                           .generatedAt = now}));

  const std::string astral = "\xF0\x9F\x98\x80";  // two UTF-16 code units
  const std::vector<std::pair<const char*, void (*)(Json&)>> breakages = {
      {"episode", [](Json& j) { j["episodeId"] = id(1).string(); }},
      {"revision", [](Json& j) { j["revision"] = std::string(64, '0'); }},
      {"prompt", [](Json& j) { j["promptVersion"] = "activity-summary-v1"; }},
      {"blank title", [](Json& j) { j["title"] = " \n"; }},
      {"long title", [](Json& j) { j["title"] = " " + std::string(100, 't'); }},
      {"astral title", [](Json& j) { j["title"] = std::string(99, 't') + "\xF0\x9F\x98\x80"; }},
      {"long summary", [](Json& j) { j["summary"] = std::string(601, 's'); }},
      {"blank model", [](Json& j) { j["model"] = ""; }},
      {"long model", [](Json& j) { j["model"] = std::string(201, 'm'); }},
      {"no references", [](Json& j) { j["referencedObservationIds"] = Json::array(); }},
      {"repeat",
       [](Json& j) {
         j["referencedObservationIds"] = {id(0).string(), id(0).string()};
       }},
      {"dropped sample", [](Json& j) { j["referencedObservationIds"] = {id(1).string()}; }},
      {"input tokens", [](Json& j) { j["usage"]["inputTokens"] = -1; }},
      {"output tokens", [](Json& j) { j["usage"]["outputTokens"] = -1; }},
  };
  for (const auto& [what, breakage] : breakages) {
    Json json = validAnswer(request);
    breakage(json);
    try {
      ActivitySummaryResponse::fromJson(json).validated(request, now);
      ADD_FAILURE() << what;
    } catch (const TallyvaneAPIError& error) {
      EXPECT_EQ(error.kind(), TallyvaneAPIError::Kind::invalidResponse) << what;
    }
  }
  Json fits = validAnswer(request);
  fits["title"] = std::string(98, 't') + astral;
  fits["episodeId"] = Text::lowercased(request.episodeId().string());
  EXPECT_NO_THROW(ActivitySummaryResponse::fromJson(fits).validated(request, now));
}

TEST(ActivitySummaryResponseTest, DecodingNeedsEveryKeyAndValidIds) {
  const auto [e, observations] = run({"A"});
  const ActivitySummaryRequest request(e, observations);
  for (const char* key : {"episodeId", "revision", "title", "summary", "referencedObservationIds", "model",
                          "promptVersion", "usage"}) {
    Json json = validAnswer(request);
    json.erase(key);
    EXPECT_THROW(ActivitySummaryResponse::fromJson(json), JsonFormatError) << key;
  }
  Json json = validAnswer(request);
  json["referencedObservationIds"] = {"not-a-uuid"};
  EXPECT_THROW(ActivitySummaryResponse::fromJson(json), JsonFormatError);
}

}  // namespace
}  // namespace tallyvane
