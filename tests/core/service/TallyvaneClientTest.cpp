#include "service/TallyvaneClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "ServiceTesting.h"
#include "foundation/Cancelled.h"
#include "foundation/NetworkError.h"
#include "foundation/Text.h"
#include "net/HttpTransportError.h"
#include "support/FakeTransport.h"

namespace tallyvane {
namespace {

using Kind = TallyvaneAPIError::Kind;
using testing::apiErrorKindOf;
using testing::apiErrorOf;

const std::string& productionHost() {
  static const std::string host = TallyvaneClient::productionURL().substr(std::string("https://").size());
  return host;
}

std::string upper(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

TEST(TallyvaneClientOriginTest, AcceptsAndNormalisesTheAllowedOrigins) {
  const std::pair<std::string, std::string> cases[] = {
      {"HTTP://LOCALHOST", "http://localhost"},
      {"https://localhost:443/", "https://localhost"},
      {"http://localhost:80", "http://localhost"},
      {"http://localhost:443", "http://localhost:443"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"https://[::1]:3000", "https://[::1]:3000"},
      {"http://localhost:65535/", "http://localhost:65535"},
      {"http://localhost:1", "http://localhost:1"},
      {"HTTPS://" + upper(productionHost()), "https://" + productionHost()},
      {"https://" + productionHost() + ":443/", "https://" + productionHost()},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(TallyvaneClient::normalizedBaseURL(input), expected) << input;
  }
  EXPECT_EQ(TallyvaneClient::normalizedBaseURL(TallyvaneClient::productionURL()),
            TallyvaneClient::productionURL());
}

TEST(TallyvaneClientOriginTest, RefusesEverythingElse) {
  const std::string refused[] = {
      "http://localhost:0",
      "http://localhost:65536",
      "http://localhost:18446744073709551617",
      "http://localhost:",
      "https://localhost/api",
      "https://localhost//",
      "https://user@localhost",
      "https://@localhost",
      "https://user:secret@localhost",
      "https://localhost/?",
      "https://localhost?a=b",
      "https://localhost#top",
      "https://localhost#",
      "ftp://localhost",
      "ws://localhost",
      "https://192.168.1.20",
      "https://10.0.0.1",
      "http://" + productionHost(),
      "https://" + productionHost() + ":8443",
      "https://www." + productionHost(),
      "https://" + productionHost() + ".example",
      "http://127.1",
      "http://localhost.",
      "http://0x7f.0.0.1",
      "http://%6Cocalhost",
      "http://[::ffff:127.0.0.1]",
      "http://localhost\\@example.com",
      "http://localhost /",
      "localhost:3000",
      "//localhost",
      "",
  };
  for (const std::string& input : refused) {
    EXPECT_EQ(apiErrorKindOf([&] { TallyvaneClient::normalizedBaseURL(input); }), Kind::invalidOrigin)
        << input;
  }
}

TEST(TallyvaneClientTest, ConstructionNormalisesOrRefusesTheOrigin) {
  auto transport = std::make_shared<FakeTransport>();
  EXPECT_EQ(TallyvaneClient("HTTP://LocalHost:80/", transport).baseURL(), "http://localhost");
  EXPECT_EQ(apiErrorKindOf([&] { TallyvaneClient("http://127.1", transport); }), Kind::invalidOrigin);
}

TEST(TallyvaneClientTest, UserAgentNamesVersionBuildAndKernel) {
  EXPECT_EQ(TallyvaneClient::userAgent("1.4", "27", "6.1.0-18-amd64"),
            "TallyvaneMac/1.4 (build 27; Linux 6.1)");
  EXPECT_EQ(TallyvaneClient::userAgent("1.4", "27", "5.15.153.1-microsoft-standard-WSL2"),
            "TallyvaneMac/1.4 (build 27; Linux 5.15)");
  EXPECT_EQ(TallyvaneClient::userAgent("dev", "0", "6"), "TallyvaneMac/dev (build 0; Linux 6.0)");
  EXPECT_TRUE(TallyvaneClient::userAgent().starts_with("TallyvaneMac/"));
}

TEST(TallyvaneClientTest, WorkspacePathChecksTheIdentifier) {
  EXPECT_EQ(TallyvaneClient::workspacePath("timers/start", "Ws-1_a"),
            "api/internal/workspaces/Ws-1_a/timers/start");
  EXPECT_NO_THROW(TallyvaneClient::workspacePath("activity/context", std::string(255, 'w')));
  for (const std::string& id :
       {std::string(256, 'w'), std::string(), std::string("a b"), std::string("caf\xC3\xA9"),
        std::string("a.b"), std::string("../x"), std::string("a/b")}) {
    EXPECT_EQ(apiErrorKindOf([&] { TallyvaneClient::workspacePath("timers/start", id); }),
              Kind::invalidRequest)
        << id;
  }
}

TEST(TallyvaneClientTest, AccountNamespaceIsTheDigestOfOriginUserAndWorkspace) {
  const TallyvaneClient client("HTTP://localhost:3000/", std::make_shared<FakeTransport>());
  // printf 'http://localhost:3000\0workspace\0user-1\0ws_1' | sha256sum
  EXPECT_EQ(client.accountNamespace("user-1", "ws_1"),
            "6ef8c28cffc0edfae0d03d5fe018ac6da31a08f09b0479a6ae826050f64b7b0c");
}

TEST(TallyvaneClientTest, ValidatesProjectLists) {
  auto projects = [](std::initializer_list<std::pair<const char*, const char*>> items) {
    std::vector<WorkProject> list;
    for (const auto& [id, name] : items) {
      list.push_back(WorkProject{id, name, ""});
    }
    return list;
  };
  EXPECT_NO_THROW(TallyvaneClient::validateProjects({}));
  EXPECT_NO_THROW(
      TallyvaneClient::validateProjects(projects({{"p1", "One"}, {"P1", "Other case"}, {"None", "x"}})));
  std::vector<WorkProject> hundred;
  for (int i = 0; i < 100; ++i) {
    hundred.push_back(WorkProject{"p" + std::to_string(i), "Project", ""});
  }
  EXPECT_NO_THROW(TallyvaneClient::validateProjects(hundred));
  hundred.push_back(WorkProject{"p100", "Project", ""});
  EXPECT_EQ(apiErrorKindOf([&] { TallyvaneClient::validateProjects(hundred); }), Kind::invalidResponse);

  for (const auto& list : {projects({{"p1", "One"}, {"p1", "Two"}}), projects({{"", "One"}}),
                           projects({{"none", "One"}}), projects({{"p1", ""}})}) {
    EXPECT_EQ(apiErrorKindOf([&] { TallyvaneClient::validateProjects(list); }), Kind::invalidResponse);
  }
}

class TallyvaneClientRequestTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  TallyvaneClient client{"http://localhost:3000", transport};
  TallyvaneSession session{"sid=abc.DEF-123=", "user-1"};
};

TEST_F(TallyvaneClientRequestTest, SetsTheStandardHeadersPerMethod) {
  for (const char* method : {"GET", "DELETE", "POST", "PUT", "PATCH", "post"}) {
    const HttpRequest request = client.unauthenticatedRequest("api/internal/account", method);
    EXPECT_EQ(request.method, method);
    EXPECT_EQ(request.url, "http://localhost:3000/api/internal/account");
    EXPECT_EQ(request.timeout, 30);
    EXPECT_EQ(request.value("Accept"), "application/json");
    EXPECT_EQ(request.value("User-Agent"), TallyvaneClient::userAgent());
    const bool hasBody = std::string_view(method) == "POST" || std::string_view(method) == "PUT" ||
                         std::string_view(method) == "PATCH";
    EXPECT_EQ(request.value("Content-Type"),
              hasBody ? std::optional<std::string>("application/json") : std::nullopt)
        << method;
    EXPECT_FALSE(request.value("Cookie"));
    EXPECT_FALSE(request.value("Origin"));
    EXPECT_TRUE(request.body.empty());
  }
}

TEST_F(TallyvaneClientRequestTest, SignedInRequestsCarryCookieAndOrigin) {
  const HttpRequest request = client.signedInRequest("api/internal/workspaces", "GET", {}, session);
  EXPECT_EQ(request.value("Cookie"), "sid=abc.DEF-123=");
  EXPECT_EQ(request.value("Origin"), "http://localhost:3000");

  const TallyvaneClient production(TallyvaneClient::productionURL() + ":443/", transport);
  EXPECT_EQ(production.signedInRequest("x", "GET", {}, session).value("Origin"),
            TallyvaneClient::productionURL());

  // A cookie that could write headers of its own is never sent.
  const TallyvaneSession forged{"sid=a\r\nX-Other: 1", "user-1"};
  EXPECT_EQ(apiErrorKindOf([&] { client.signedInRequest("x", "GET", {}, forged); }), Kind::invalidRequest);
}

TEST_F(TallyvaneClientRequestTest, RefusesHeadersThatWouldBreakTheirLine) {
  for (const HttpHeaderField& field : std::vector<HttpHeaderField>{{"X-Note", "a\r\nX-Other: 1"},
                                                                   {"X-Note", "a\nb"},
                                                                   {"X-Note", std::string("a\0b", 3)},
                                                                   {"X-Note\r\nX-Other", "1"}}) {
    HttpRequest request = client.signedInRequest("x", "GET", {}, session);
    request.headers.push_back(field);
    EXPECT_EQ(apiErrorKindOf([&] { client.send(request); }), Kind::invalidRequest) << field.name;
    EXPECT_EQ(apiErrorKindOf([&] { client.stream(request); }), Kind::invalidRequest) << field.name;
  }
  EXPECT_EQ(transport->requestCount(), 0u);
}

TEST_F(TallyvaneClientRequestTest, KeepsQueryOrderAndEscapesPathAndQuery) {
  const HttpRequest request = client.unauthenticatedRequest(
      "api/internal/time entries", "GET",
      {{"zone", "America/Sao_Paulo"}, {"cursor", "a+b=c&d"}, {"day", "2026-12-16"}});
  EXPECT_EQ(
      request.url,
      "http://localhost:3000/api/internal/time%20entries?zone=America/Sao_Paulo&cursor=a%2Bb%3Dc%26d&day="
      "2026-12-16");
}

struct ValidationCase {
  ValidationCase(std::string caseName, HttpResponse answer, std::optional<Kind> expectedKind,
                 int expectedStatus = 0, std::string expectedCode = {},
                 std::optional<double> expectedRetryAfter = std::nullopt)
      : name(std::move(caseName)),
        response(std::move(answer)),
        kind(expectedKind),
        status(expectedStatus),
        code(std::move(expectedCode)),
        retryAfter(expectedRetryAfter) {}

  std::string name;
  HttpResponse response;
  std::optional<Kind> kind;  // nothing: the body comes back
  int status;
  std::string code;
  std::optional<double> retryAfter;
};

HttpResponse answer(int status, std::string body = {}, std::vector<HttpHeaderField> headers = {},
                    std::string url = {}) {
  HttpResponse response = FakeTransport::response(status, std::move(body), std::move(headers));
  response.url = std::move(url);
  return response;
}

TEST_F(TallyvaneClientRequestTest, JudgesResponses) {
  const std::string elsewhere = "http://localhost:3000/api/internal/other";
  const ValidationCase cases[] = {
      {"200", answer(200, "{}"), std::nullopt},
      {"301", answer(301, R"({"error":{"code":"RATE_LIMITED"}})"), Kind::redirectRejected},
      {"307 to the same URL", answer(307), Kind::redirectRejected},
      {"200 from another URL", answer(200, "{}", {}, elsewhere), Kind::redirectRejected},
      {"401 from another URL", answer(401, "", {}, elsewhere), Kind::redirectRejected},
      {"201", answer(201, "{}"), Kind::http, 201, "HTTP_ERROR"},
      {"204", answer(204), Kind::http, 204, "HTTP_ERROR"},
      {"401 known code with Retry-After",
       answer(401, R"({"error":{"code":"AUTHENTICATION_REQUIRED"}})", {{"retry-after", "120"}}), Kind::http,
       401, "AUTHENTICATION_REQUIRED", 120},
      {"409 known code", answer(409, R"({"error":{"code":"ENTRY_CHANGED","message":"x"},"extra":1})"),
       Kind::http, 409, "ENTRY_CHANGED"},
      {"429 unreadable Retry-After",
       answer(429, R"({"error":{"code":"RATE_LIMITED"}})", {{"Retry-After", "soon"}}), Kind::http, 429,
       "RATE_LIMITED"},
      {"500 unknown code", answer(500, R"({"error":{"code":"SOMETHING_NEW"}})"), Kind::http, 500,
       "HTTP_ERROR"},
      {"500 not JSON", answer(500, "<html>oops</html>"), Kind::http, 500, "HTTP_ERROR"},
      {"500 empty", answer(500), Kind::http, 500, "HTTP_ERROR"},
      {"500 code not text", answer(500, R"({"error":{"code":7}})"), Kind::http, 500, "HTTP_ERROR"},
      {"502 summary answer invalid", answer(502, R"({"error":{"code":"ACTIVITY_SUMMARY_INVALID_RESPONSE"}})"),
       Kind::invalidResponse},
      {"502 classification answer invalid",
       answer(502, R"({"error":{"code":"ACTIVITY_CLASSIFICATION_INVALID_RESPONSE"}})"),
       Kind::invalidResponse},
      {"500 summary answer invalid", answer(500, R"({"error":{"code":"ACTIVITY_SUMMARY_INVALID_RESPONSE"}})"),
       Kind::http, 500, "HTTP_ERROR"},
      {"502 other code", answer(502, R"({"error":{"code":"INTERNAL_ERROR"}})"), Kind::http, 502,
       "INTERNAL_ERROR"},
      {"200 of 1,048,576 bytes", answer(200, std::string(1'048'576, 'x')), std::nullopt},
      {"200 of 1,048,577 bytes", answer(200, std::string(1'048'577, 'x')), Kind::invalidResponse},
      {"error status wins over length", answer(503, std::string(1'048'577, ' ')), Kind::http, 503,
       "HTTP_ERROR"},
  };
  for (const ValidationCase& c : cases) {
    SCOPED_TRACE(c.name);
    transport->enqueue(c.response);
    const HttpRequest request = client.unauthenticatedRequest("api/internal/account", "GET");
    std::string body;
    const std::optional<TallyvaneAPIError> error = apiErrorOf([&] { body = client.send(request); });
    if (!c.kind) {
      EXPECT_FALSE(error);
      EXPECT_EQ(body, c.response.body);
      continue;
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), *c.kind);
    if (*c.kind == Kind::http) {
      EXPECT_EQ(error->status(), c.status);
      EXPECT_EQ(error->code(), c.code);
      EXPECT_EQ(error->retryAfter(), c.retryAfter);
    }
  }
  EXPECT_EQ(transport->requestCount(), std::size(cases));
}

TEST_F(TallyvaneClientRequestTest, ReportsTransportFailures) {
  const HttpRequest request = client.unauthenticatedRequest("api/internal/account", "GET");

  transport->enqueueFailure(Cancelled());
  EXPECT_THROW(client.send(request), Cancelled);

  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_THROW(client.send(request, stopped.get_token()), Cancelled);

  transport->enqueueFailure(NetworkError(NetworkError::Code::timedOut));
  try {
    client.send(request);
    ADD_FAILURE() << "no error";
  } catch (const NetworkError& error) {
    EXPECT_EQ(error.code(), NetworkError::Code::timedOut);
  }

  transport->enqueueFailure(HttpTransportError(HttpTransportError::Kind::notHttp));
  EXPECT_EQ(apiErrorKindOf([&] { client.send(request); }), Kind::unavailable);
}

TEST_F(TallyvaneClientRequestTest, MeasuresRetryAfterDatesByItsOwnClock) {
  // 2001-01-01T00:00:00Z is Date(0).
  const TallyvaneClient clocked("http://localhost:3000", transport, [] { return Date(0); });
  transport->enqueue(answer(503, "", {{"Retry-After", "Mon, 01 Jan 2001 00:02:00 GMT"}}));
  const std::optional<TallyvaneAPIError> error =
      apiErrorOf([&] { clocked.send(clocked.unauthenticatedRequest("api/internal/account", "GET")); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->retryAfter(), 120);
}

std::vector<std::string> drain(LineStream& stream) {
  std::vector<std::string> lines;
  while (std::optional<std::string> line = stream.next()) {
    lines.push_back(*line);
  }
  return lines;
}

TEST_F(TallyvaneClientRequestTest, StreamsTheLinesOfASuccessfulAnswer) {
  const HttpRequest request = client.signedInRequest("api/internal/timer/events", "GET", {}, session);
  transport->enqueueLines(answer(200), {"event: ready", "", "data: {}"});
  LineStream stream = client.stream(request);
  EXPECT_EQ(drain(stream), (std::vector<std::string>{"event: ready", "", "data: {}"}));

  transport->enqueueLines(answer(200), {"data: 1"},
                          std::make_exception_ptr(NetworkError(NetworkError::Code::networkConnectionLost)));
  LineStream failing = client.stream(request);
  EXPECT_EQ(failing.next(), "data: 1");
  EXPECT_THROW(failing.next(), NetworkError);

  transport->enqueueLines(answer(200), {},
                          std::make_exception_ptr(HttpTransportError(HttpTransportError::Kind::notHttp)));
  LineStream odd = client.stream(request);
  EXPECT_EQ(apiErrorKindOf([&] { odd.next(); }), Kind::unavailable);

  // A consumer that stops early ends quietly.
  transport->enqueueLines(answer(200), {"a", "b", "c"});
  LineStream early = client.stream(request);
  EXPECT_EQ(early.next(), "a");
  early.cancel();
  EXPECT_FALSE(early.next());
}

// A transport whose line stream stays open and silent until its consumer stops.
class SilentStreamTransport : public QelTransport {
 public:
  HttpResponse send(const HttpRequest&, std::stop_token) const override { throw std::logic_error("unused"); }
  HttpLines lines(const HttpRequest& request, std::stop_token) const override {
    auto channel = std::make_shared<LineStream::Channel>();
    channel->yield("data: first");
    HttpResponse head = FakeTransport::response(200);
    head.url = request.url;
    return HttpLines{head, LineStream(channel, [channel] { channel->finish(); })};
  }
};

TEST(TallyvaneClientStreamTest, StoppingTheConsumerEndsAnOpenStream) {
  const TallyvaneClient client("http://localhost:3000", std::make_shared<SilentStreamTransport>());
  const HttpRequest request = client.unauthenticatedRequest("api/internal/timer/events", "GET");
  {
    LineStream stream = client.stream(request);
    EXPECT_EQ(stream.next(), "data: first");
    std::stop_source stop;
    std::jthread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      stop.request_stop();
    });
    EXPECT_THROW(stream.next(stop.get_token()), Cancelled);
  }
  // Dropping an open stream without reading it must not wait for the silent transport either.
  LineStream dropped = client.stream(request);
}

TEST_F(TallyvaneClientRequestTest, StreamRefusesOtherAnswers) {
  const HttpRequest request = client.signedInRequest("api/internal/timer/events", "GET", {}, session);

  transport->enqueueLines(answer(200, "", {}, "http://localhost:3000/elsewhere"), {"data: 1"});
  EXPECT_EQ(apiErrorKindOf([&] { client.stream(request); }), Kind::redirectRejected);
  transport->enqueueLines(answer(302), {});
  EXPECT_EQ(apiErrorKindOf([&] { client.stream(request); }), Kind::redirectRejected);
  transport->enqueueLines(answer(204), {});
  EXPECT_EQ(apiErrorKindOf([&] { client.stream(request); }), Kind::http);
  transport->enqueueFailure(Cancelled());
  EXPECT_THROW(client.stream(request), Cancelled);
  transport->enqueueLines(answer(502), {R"({"error":{"code":"ACTIVITY_SUMMARY_INVALID_RESPONSE"}})"});
  EXPECT_EQ(apiErrorKindOf([&] { client.stream(request); }), Kind::invalidResponse);

  // The error body stops after the line that crosses 65,536 bytes: the envelope still reads
  // because the garbage after that line is never read.
  transport->enqueueLines(answer(429, "", {{"Retry-After", "30"}}),
                          {R"({"error":{"code":"RATE_LIMITED"}})", std::string(70'000, ' '), "garbage"});
  const std::optional<TallyvaneAPIError> error = apiErrorOf([&] { client.stream(request); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), Kind::http);
  EXPECT_EQ(error->status(), 429);
  EXPECT_EQ(error->code(), "RATE_LIMITED");
  EXPECT_EQ(error->retryAfter(), 30);

  transport->enqueueLines(answer(500), {R"({"error":)"},
                          std::make_exception_ptr(NetworkError(NetworkError::Code::networkConnectionLost)));
  EXPECT_THROW(client.stream(request), NetworkError);
}

}  // namespace
}  // namespace tallyvane
