#include "net/QelTransport.h"

#include <gtest/gtest.h>

#include "foundation/NetworkError.h"
#include "support/FakeTransport.h"

namespace tallyvane {
namespace {

// Implements only `send`, so `lines` is the interface's own.
class SendOnlyTransport : public QelTransport {
 public:
  explicit SendOnlyTransport(HttpResponse response) : response_(std::move(response)) {}
  HttpResponse send(const HttpRequest& request, std::stop_token) const override {
    HttpResponse response = response_;
    response.url = request.url;
    return response;
  }

 private:
  HttpResponse response_;
};

TEST(QelTransportTest, DefaultLinesSplitTheWholeBody) {
  const SendOnlyTransport transport(FakeTransport::response(503, "a\r\nb\r\rc", {{"Retry-After", "5"}}));
  HttpRequest request;
  request.url = "https://example.test/stream";

  auto result = transport.lines(request);
  EXPECT_EQ(result.response.status, 503);
  EXPECT_EQ(result.response.value("retry-after"), "5");
  EXPECT_EQ(result.response.url, request.url);
  EXPECT_TRUE(result.response.body.empty());
  std::vector<std::string> lines;
  while (auto line = result.lines.next()) {
    lines.push_back(*line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c"}));
}

TEST(QelTransportTest, AStreamDeliversItsLinesBeforeItsFailure) {
  auto stream =
      LineStream::fromLines({"one", ""}, std::make_exception_ptr(NetworkError(NetworkError::Code::timedOut)));
  EXPECT_EQ(stream.next(), "one");
  EXPECT_EQ(stream.next(), "");
  EXPECT_THROW(stream.next(), NetworkError);

  auto cancelled = LineStream::fromLines({"unread"});
  cancelled.cancel();
  EXPECT_EQ(cancelled.next(), std::nullopt);
}

}  // namespace
}  // namespace tallyvane
