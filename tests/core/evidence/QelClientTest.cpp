#include "evidence/QelClient.h"

#include <gtest/gtest.h>

#include <memory>

#include "activity/ClassificationError.h"
#include "evidence/QelRequest.h"
#include "foundation/NetworkError.h"
#include "foundation/StrictJson.h"
#include "net/HttpTransportError.h"
#include "net/LiveQelTransport.h"
#include "support/FakeTransport.h"
#include "support/LoopbackServer.h"
#include "support/ThrownError.h"

namespace tallyvane {
namespace {

const std::string endpoint = "/mortise/v1/cordwaine";

// An answer that picks `choices[question]` with certainty for each question the request poses.
std::string answerFor(const QelRequest& request, const std::map<std::string, std::string>& choices,
                      std::string model = "mortise-ai/qel-1") {
  Json answers = Json::object();
  const Json encoded = request.toJson();
  for (const auto& [question, body] : encoded.at("questions").items()) {
    const std::string choice = choices.at(question);
    Json probabilities = Json::object();
    for (const auto& [option, description] : body.at("criteria").items()) {
      probabilities[option] = option == choice ? 1.0 : 0.0;
    }
    answers[question] = {
        {"type", "choice"}, {"choice", choice}, {"probabilities", probabilities}, {"confidence", 0.9}};
  }
  return Json{
      {"model", model}, {"answers", answers}, {"usage", {{"input_tokens", 120}, {"output_tokens", 8}}}}
      .dump();
}

class QelClientTest : public ::testing::Test {
 protected:
  QelClientTest() {
    observation.application = "Editor";
    observation.windowTitle = "main.cpp";
    observation.text = "int main() {}";
  }

  QelClient client(std::string origin = {}) const {
    return QelClient(transport, origin.empty() ? server.origin() : origin, [] { return Date(1000); });
  }

  template <typename Call>
  static ClassificationError classificationFailure(Call call) {
    if (std::optional<ClassificationError> error = testing::thrownError<ClassificationError>(call)) {
      return *error;
    }
    ADD_FAILURE() << "no ClassificationError";
    return ClassificationError::missingKey();
  }

  LoopbackServer server;
  std::shared_ptr<const QelTransport> transport = std::make_shared<LiveQelTransport>();
  Observation observation;
  std::map<std::string, std::string> workChoices = {
      {"category", "development"}, {"context", "work"}, {"project", "p2"}, {"sensitive", "none"}};
};

TEST_F(QelClientTest, SendsTheWholeRequestAndKeepsTheFirstMatchingProject) {
  // 150 projects: only the first 100 are offered, but the snapshot comes from the whole list.
  std::vector<WorkProject> projects;
  for (int i = 0; i < 150; ++i) {
    projects.push_back({"p" + std::to_string(i % 120), "Project " + std::to_string(i), "context"});
  }
  const QelRequest expected(observation, projects);
  server.on("POST", endpoint, LoopbackReply::json(200, answerFor(expected, workChoices)));

  const Classification classification = client().classify(observation, projects, " k y");

  EXPECT_EQ(classification.model, "mortise-ai/qel-1");
  EXPECT_EQ(classification.project.choice, "p2");
  EXPECT_EQ(classification.inputTokens, 120);
  EXPECT_EQ(classification.classifiedAt, Date(1000));
  EXPECT_EQ(classification.projectSnapshot, projects[2]);

  const auto requests = server.requests(endpoint);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer  k y");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(StrictJson::parse(requests[0].body), expected.toJson());
}

TEST_F(QelClientTest, NoneChoiceLeavesTheSnapshotEmpty) {
  const std::vector<WorkProject> projects = {{"p1", "Website", "Client redesign"}};
  workChoices["project"] = "none";
  server.on("POST", endpoint,
            LoopbackReply::json(200, answerFor(QelRequest(observation, projects), workChoices)));
  EXPECT_EQ(client().classify(observation, projects, "key").projectSnapshot, std::nullopt);
}

TEST_F(QelClientTest, AnEmptyKeyFailsBeforeAnyRequest) {
  EXPECT_EQ(classificationFailure([&] { client().classify(observation, {}, ""); }).kind(),
            ClassificationError::Kind::missingKey);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(QelClientTest, AKeyThatWouldBreakItsHeaderLineFailsBeforeAnyRequest) {
  for (const std::string& key : {std::string("k\r\nX-Other: 1"), std::string("k\n"), std::string("k\0", 2)}) {
    EXPECT_EQ(classificationFailure([&] { client().classify(observation, {}, key); }).kind(),
              ClassificationError::Kind::invalidRequest);
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(QelClientTest, AnyStatusButOkFailsWithItsRetryDelay) {
  const std::string valid = answerFor(
      QelRequest(observation, {}),
      {{"category", "development"}, {"context", "work"}, {"project", "none"}, {"sensitive", "none"}});
  const struct {
    LoopbackReply reply;
    int status;
    std::optional<double> retryAfter;
  } cases[] = {
      {LoopbackReply::json(429, "{}", {{"Retry-After", "120"}}), 429, 120},
      {LoopbackReply::json(503, "{}"), 503, std::nullopt},
      {LoopbackReply::json(201, valid), 201, std::nullopt},
      {LoopbackReply::redirect(302, "https://elsewhere.test/"), 302, std::nullopt},
  };
  for (const auto& c : cases) {
    server.enqueue("POST", endpoint, c.reply);
    const auto error = classificationFailure([&] { client().classify(observation, {}, "key"); });
    EXPECT_EQ(error.kind(), ClassificationError::Kind::http);
    EXPECT_EQ(error.status(), c.status);
    EXPECT_EQ(error.retryAfter(), c.retryAfter);
  }
}

TEST_F(QelClientTest, RefusesAnswersThatBreakTheirForm) {
  server.enqueue("POST", endpoint, LoopbackReply::json(200, "not json"));
  EXPECT_THROW(client().classify(observation, {}, "key"), JsonFormatError);

  workChoices["project"] = "none";
  server.enqueue("POST", endpoint,
                 LoopbackReply::json(200, answerFor(QelRequest(observation, {}), workChoices, "")));
  EXPECT_EQ(classificationFailure([&] { client().classify(observation, {}, "key"); }).kind(),
            ClassificationError::Kind::invalidResponse);
}

TEST_F(QelClientTest, TransportRefusalsBecomeClassificationErrors) {
  const struct {
    HttpTransportError::Kind refusal;
    ClassificationError::Kind expected;
  } cases[] = {
      {HttpTransportError::Kind::notHttp, ClassificationError::Kind::invalidResponse},
      {HttpTransportError::Kind::unsafeHeader, ClassificationError::Kind::invalidRequest},
  };
  for (const auto& c : cases) {
    auto fake = std::make_shared<FakeTransport>();
    fake->enqueueFailure(HttpTransportError(c.refusal));
    const QelClient refusing(fake, server.origin(), [] { return Date(1000); });
    EXPECT_EQ(classificationFailure([&] { refusing.classify(observation, {}, "key"); }).kind(), c.expected);
  }
}

TEST_F(QelClientTest, AMalformedOriginFailsTheCall) {
  for (const std::string origin : {"gateway.test", "ftp://gateway.test", "https://", "https://gw.test/path",
                                   "https://user@gw.test", "http://gateway.test", "https://gw.test:99999"}) {
    try {
      client(origin).classify(observation, {}, "key");
      ADD_FAILURE() << origin;
    } catch (const NetworkError& error) {
      EXPECT_EQ(error.code(), NetworkError::Code::badURL) << origin;
    }
  }
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace tallyvane
