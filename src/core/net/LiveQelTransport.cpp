#include "net/LiveQelTransport.h"

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "foundation/Ascii.h"
#include "foundation/Cancelled.h"
#include "foundation/NetworkError.h"
#include "net/CurlLibrary.h"
#include "net/CurlLineReader.h"
#include "net/CurlTransfer.h"
#include "net/HttpTransportError.h"

namespace tallyvane {

namespace {

std::optional<std::string> schemeOf(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    return std::nullopt;
  }
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = url[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && (i == 0 || (!digit && c != '+' && c != '-' && c != '.'))) {
      return std::nullopt;
    }
    scheme.push_back(Ascii::toLower(c));
  }
  return scheme;
}

bool curlKnowsScheme(const std::string& scheme) {
  const curl_version_info_data* info = CurlLibrary::get().versionInfo(CURLVERSION_NOW);
  for (const char* const* protocol = info->protocols; protocol && *protocol; ++protocol) {
    if (scheme == *protocol) {
      return true;
    }
  }
  return false;
}

// Only HTTP and HTTPS are ever spoken. Another scheme that libcurl could fetch (file, ftp, ...)
// would not give an HTTP answer, so it fails as such without being fetched: the transport never
// reads local files or talks other protocols. A scheme nobody knows is an unsupported URL.
void checkScheme(const std::string& url) {
  const auto scheme = schemeOf(url);
  if (scheme == "http" || scheme == "https") {
    return;
  }
  if (scheme && curlKnowsScheme(*scheme)) {
    throw HttpTransportError(HttpTransportError::Kind::notHttp);
  }
  throw NetworkError(NetworkError::Code::unsupportedURL);
}

void checkHeaders(const HttpRequest& request) {
  if (!request.hasSafeHeaders()) {
    throw HttpTransportError(HttpTransportError::Kind::unsafeHeader);
  }
}

// One exchange whose body goes to `onBody`; stopping by the handler's choice is no failure.
HttpResponse exchange(const HttpRequest& request, std::chrono::milliseconds resourceTimeout,
                      const QelTransport::BodyHandler& onBody, std::stop_token stop) {
  checkHeaders(request);
  checkScheme(request.url);
  CurlTransfer::initialiseOnce();
  if (stop.stop_requested()) {
    throw Cancelled();
  }
  CurlTransfer transfer(request, resourceTimeout);
  std::optional<HttpResponse> head;
  bool handlerStopped = false;
  CURLcode result = CURLE_OK;
  {
    std::stop_callback onStop(stop, [&] { transfer.requestStop(); });
    result = transfer.run([&](HttpResponse response) { head = std::move(response); },
                          [&](std::string_view chunk) {
                            handlerStopped = !onBody(chunk);
                            return !handlerStopped;
                          });
  }
  if (transfer.stopRequested()) {
    throw Cancelled();
  }
  if (auto failure = transfer.callbackFailure()) {
    std::rethrow_exception(failure);
  }
  if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && handlerStopped)) {
    throw NetworkError(CurlTransfer::networkErrorCode(result));
  }
  if (!head) {
    throw HttpTransportError(HttpTransportError::Kind::notHttp);
  }
  return std::move(*head);
}

}  // namespace

HttpResponse LiveQelTransport::send(const HttpRequest& request, std::stop_token stop) const {
  std::string body;
  bool bodyCapped = false;
  HttpResponse response = exchange(
      request, limits_.sendResourceTimeout,
      [&](std::string_view chunk) {
        const std::size_t room = maximumBodyBytes - body.size();
        body.append(chunk.substr(0, room));
        bodyCapped = body.size() >= maximumBodyBytes;
        return !bodyCapped;
      },
      stop);
  response.body = std::move(body);
  return response;
}

HttpResponse LiveQelTransport::receive(const HttpRequest& request, const BodyHandler& onBody,
                                       std::stop_token stop) const {
  return exchange(request, limits_.receiveResourceTimeout, onBody, stop);
}

HttpLines LiveQelTransport::lines(const HttpRequest& request, std::stop_token stop) const {
  checkHeaders(request);
  checkScheme(request.url);
  CurlTransfer::initialiseOnce();
  if (stop.stop_requested()) {
    throw Cancelled();
  }
  auto reader = std::make_shared<CurlLineReader>(request, limits_.linesResourceTimeout);
  auto thread = std::make_shared<std::thread>([reader] { reader->run(); });
  const auto stopReader = [reader, thread] {
    reader->transfer.requestStop();
    if (thread->joinable()) {
      thread->join();
    }
  };

  std::optional<HttpResponse> head;
  {
    std::stop_callback onStop(stop, [&] { reader->transfer.requestStop(); });
    std::unique_lock lock(reader->mutex);
    reader->headArrived.wait(lock, [&] { return reader->head || reader->headFailure; });
    head = reader->head;
  }
  if (!head || stop.stop_requested()) {
    stopReader();
    if (stop.stop_requested()) {
      throw Cancelled();
    }
    std::rethrow_exception(reader->headFailure);
  }
  return HttpLines{std::move(*head), LineStream(reader->channel, stopReader)};
}

}  // namespace tallyvane
