#include "service/TallyvaneClient.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

#include "BuildConfiguration.h"
#include "activity/RetryPolicy.h"
#include "activity/TallyvaneAPIError.h"
#include "foundation/Ascii.h"
#include "foundation/Cancelled.h"
#include "foundation/Date.h"
#include "foundation/NetworkError.h"
#include "foundation/Sha256.h"
#include "service/UrlComponents.h"

namespace tallyvane {
namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Percent-encodes every byte that is neither unreserved nor in `allowed`.
std::string percentEncoded(std::string_view text, std::string_view allowed) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c) || allowed.find(ch) != std::string_view::npos) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0x0f]);
    }
  }
  return out;
}

// The host of the production origin, the only host accepted that is not a loopback name.
const std::string& productionHost() {
  static const std::string host = [] {
    const std::optional<UrlComponents> parts = UrlComponents::split(BuildConfiguration::productionOrigin);
    return parts && parts->host ? Ascii::lowercased(*parts->host) : std::string();
  }();
  return host;
}

// "6.1.0-18-amd64" -> "6.1"; the patch number and anything after it are left out.
std::string kernelMajorMinor(std::string_view release) {
  std::string result;
  int parts = 0;
  std::size_t i = 0;
  while (parts < 2) {
    const std::size_t start = i;
    while (i < release.size() && release[i] >= '0' && release[i] <= '9') {
      ++i;
    }
    if (i == start) {
      break;
    }
    result.append(parts == 0 ? "" : ".").append(release.substr(start, i - start));
    ++parts;
    if (i >= release.size() || release[i] != '.') {
      break;
    }
    ++i;
  }
  if (parts == 0) {
    return "0.0";
  }
  return parts == 1 ? result + ".0" : result;
}

// The known error codes of the service's error envelope; any other code reads as "HTTP_ERROR".
bool isKnownErrorCode(std::string_view code) {
  static constexpr std::string_view known[] = {
      "INVALID_REQUEST",
      "AUTH_SERVICE_UNAVAILABLE",
      "AUTHENTICATION_REQUIRED",
      "WORKSPACE_NOT_FOUND",
      "RESOURCE_NOT_FOUND",
      "INTERNAL_ERROR",
      "ACTIVITY_CLASSIFICATION_UNAVAILABLE",
      "ACTIVITY_CLASSIFICATION_FAILED",
      "ACTIVITY_SUMMARY_UNAVAILABLE",
      "ACTIVITY_SUMMARY_FAILED",
      "ACTIVITY_BODY_TOO_LARGE",
      "PROJECT_NOT_FOUND",
      "TIMER_NOT_FOUND",
      "TIMER_VOIDED",
      "TIMER_ALREADY_STOPPED",
      "IDEMPOTENCY_CONFLICT",
      "INVALID_HANDOFF",
      "SESSION_REQUIRED",
      "ASSURANCE_REQUIRED",
      "RATE_LIMITED",
      "CLIENT_READ_ONLY",
      "ACCOUNT_REQUIRED",
      "INVALID_ORIGIN",
      "RECENT_PASSKEY_REQUIRED",
      "TIME_OVERLAP",
      "FUTURE_INTERVAL",
      "INVALID_INTERVAL",
      "ENTRY_NOT_COMPLETED",
      "ENTRY_NOT_FOUND",
      "ENTRY_CHANGED",
  };
  return std::find(std::begin(known), std::end(known), code) != std::end(known);
}

std::optional<std::string> errorEnvelopeCode(std::string_view body) {
  try {
    const Json envelope = StrictJson::parse(body);
    return StrictJson::requiredString(StrictJson::requireObject(StrictJson::required(envelope, "error")),
                                      "code");
  } catch (const JsonFormatError&) {
    return std::nullopt;
  }
}

// Judges an answer against the request that produced it; returns only for a 200 from the
// requested URL.
void validate(const HttpResponse& response, const HttpRequest& request, std::string_view body, Date now) {
  if (response.status >= 300 && response.status <= 399) {
    throw TallyvaneAPIError::redirectRejected();
  }
  if (response.url != request.url) {
    throw TallyvaneAPIError::redirectRejected();
  }
  if (response.status == 200) {
    return;
  }
  const std::optional<std::string> code = errorEnvelopeCode(body);
  if (response.status == 502 &&
      (code == "ACTIVITY_CLASSIFICATION_INVALID_RESPONSE" || code == "ACTIVITY_SUMMARY_INVALID_RESPONSE")) {
    throw TallyvaneAPIError::invalidResponse();
  }
  const std::optional<std::string> retryAfterField = response.value("Retry-After");
  std::optional<std::string_view> retryAfterText;
  if (retryAfterField) {
    retryAfterText = *retryAfterField;
  }
  throw TallyvaneAPIError::http(response.status, code && isKnownErrorCode(*code) ? *code : "HTTP_ERROR",
                                RetryPolicy::retryAfter(retryAfterText, now));
}

// The error to throw in place of a transport failure: a fresh cancellation, a network error
// with its code alone, or "unavailable" for anything else (an answer that is not HTTP included).
[[noreturn]] void throwTransportFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const Cancelled&) {
    throw Cancelled();
  } catch (const NetworkError& error) {
    throw NetworkError(error.code());
  } catch (...) {
    throw TallyvaneAPIError::unavailable();
  }
}

HttpLines openLines(const QelTransport& transport, const HttpRequest& request, std::stop_token stop) {
  try {
    return transport.lines(request, stop);
  } catch (...) {
    throwTransportFailure(std::current_exception());
  }
}

// Reads the error body of a failed line stream: each line and a "\n", until the body holds more
// than `limit` bytes or the lines end.
std::string readErrorBody(LineStream& lines, std::stop_token stop, std::size_t limit) {
  std::string body;
  try {
    while (body.size() <= limit) {
      std::optional<std::string> line = lines.next(stop);
      if (!line) {
        break;
      }
      body.append(*line).push_back('\n');
    }
  } catch (...) {
    throwTransportFailure(std::current_exception());
  }
  lines.cancel();
  return body;
}

// Passes the transport's lines on unchanged on a thread of its own, so that a transport failure
// reaches the consumer as the client's error and the consumer's stop ends the transport's stream.
LineStream forwardLines(LineStream source) {
  auto channel = std::make_shared<LineStream::Channel>();
  auto worker =
      std::make_shared<std::jthread>([channel, source = std::move(source)](std::stop_token stop) mutable {
        try {
          while (std::optional<std::string> line = source.next(stop)) {
            channel->yield(std::move(*line));
          }
          channel->finish();
        } catch (...) {
          try {
            throwTransportFailure(std::current_exception());
          } catch (...) {
            channel->fail(std::current_exception());
          }
        }
      });
  return LineStream(channel, [worker] {
    worker->request_stop();
    if (worker->joinable() && worker->get_id() != std::this_thread::get_id()) {
      worker->join();
    }
  });
}

}  // namespace

TallyvaneClient::TallyvaneClient(std::string_view baseURL, std::shared_ptr<const QelTransport> transport,
                                 Clock now)
    : baseURL_(normalizedBaseURL(baseURL)), transport_(std::move(transport)), now_(std::move(now)) {}

const std::string& TallyvaneClient::productionURL() {
  static const std::string url = "https://" + productionHost();
  return url;
}

const std::string& TallyvaneClient::userAgent() {
  static const std::string text = [] {
    utsname system{};
    const std::string release = uname(&system) == 0 ? std::string(system.release) : std::string();
    return userAgent(BuildConfiguration::shortVersion, BuildConfiguration::buildNumber, release);
  }();
  return text;
}

std::string TallyvaneClient::userAgent(std::string_view shortVersion, std::string_view build,
                                       std::string_view kernelRelease) {
  return "TallyvaneMac/" + std::string(shortVersion) + " (build " + std::string(build) + "; Linux " +
         kernelMajorMinor(kernelRelease) + ")";
}

std::string TallyvaneClient::normalizedBaseURL(std::string_view url) {
  const std::optional<UrlComponents> parts = UrlComponents::split(url);
  if (!parts || parts->user || parts->password || parts->query || parts->fragment) {
    throw TallyvaneAPIError::invalidOrigin();
  }
  if (!parts->path.empty() && parts->path != "/") {
    throw TallyvaneAPIError::invalidOrigin();
  }
  if (!parts->scheme || !parts->host) {
    throw TallyvaneAPIError::invalidOrigin();
  }
  const std::string scheme = Ascii::lowercased(*parts->scheme);
  const std::string host = Ascii::lowercased(*parts->host);
  const std::optional<int> port = parts->portNumber();

  const bool production =
      !productionHost().empty() && host == productionHost() && scheme == "https" && (!port || *port == 443);
  const bool loopback = (host == "localhost" || host == "127.0.0.1" || host == "::1" || host == "[::1]") &&
                        (scheme == "http" || scheme == "https");
  if (!production && !loopback) {
    throw TallyvaneAPIError::invalidOrigin();
  }
  if (port && (*port < 1 || *port > 65535)) {
    throw TallyvaneAPIError::invalidOrigin();
  }
  std::string result = scheme + "://" + host;
  if (port && !(scheme == "https" && *port == 443) && !(scheme == "http" && *port == 80)) {
    result += ":" + std::to_string(*port);
  }
  return result;
}

std::string TallyvaneClient::accountNamespace(std::string_view userID, std::string_view workspaceID) const {
  std::string text = baseURL_;
  text.push_back('\0');
  text.append("workspace");
  text.push_back('\0');
  text.append(userID);
  text.push_back('\0');
  text.append(workspaceID);
  return Sha256::hex(text);
}

HttpRequest TallyvaneClient::unauthenticatedRequest(std::string_view path, std::string_view method,
                                                    const std::vector<QueryItem>& query) const {
  HttpRequest request;
  request.url = baseURL_ + "/" + percentEncoded(path, "/!$&'()*+,;=:@");
  if (!query.empty()) {
    char separator = '?';
    for (const QueryItem& item : query) {
      request.url.push_back(separator);
      request.url += percentEncoded(item.name, "/:@") + "=" + percentEncoded(item.value, "/:@");
      separator = '&';
    }
  }
  request.method = std::string(method);
  request.timeout = requestTimeout;
  request.headers.push_back({"Accept", "application/json"});
  request.headers.push_back({"User-Agent", userAgent()});
  if (method == "POST" || method == "PUT" || method == "PATCH") {
    request.headers.push_back({"Content-Type", "application/json"});
  }
  return request;
}

HttpRequest TallyvaneClient::signedInRequest(std::string_view path, std::string_view method,
                                             const std::vector<QueryItem>& query,
                                             const TallyvaneSession& session) const {
  // The cookie goes into a header verbatim: text outside the cookie rule (a line break, say)
  // would let it write headers of its own.
  if (!TallyvaneSession::isCookie(session.cookie)) {
    throw TallyvaneAPIError::invalidRequest();
  }
  HttpRequest request = unauthenticatedRequest(path, method, query);
  request.headers.push_back({"Cookie", session.cookie});
  request.headers.push_back({"Origin", baseURL_});
  return request;
}

std::string TallyvaneClient::workspacePath(std::string_view tail, std::string_view workspaceID) {
  if (!TallyvaneWorkspaceChoice::isIdentifier(workspaceID)) {
    throw TallyvaneAPIError::invalidRequest();
  }
  return "api/internal/workspaces/" + std::string(workspaceID) + "/" + std::string(tail);
}

std::string TallyvaneClient::send(const HttpRequest& request, std::stop_token stop) const {
  if (!request.hasSafeHeaders()) {
    throw TallyvaneAPIError::invalidRequest();
  }
  HttpResponse response;
  try {
    response = transport_->send(request, stop);
  } catch (...) {
    throwTransportFailure(std::current_exception());
  }
  validate(response, request, response.body, now());
  if (response.body.size() > maximumBodyBytes) {
    throw TallyvaneAPIError::invalidResponse();
  }
  return std::move(response.body);
}

LineStream TallyvaneClient::stream(const HttpRequest& request, std::stop_token stop) const {
  if (!request.hasSafeHeaders()) {
    throw TallyvaneAPIError::invalidRequest();
  }
  HttpLines answer = openLines(*transport_, request, stop);
  const HttpResponse& head = answer.response;
  if (head.status == 200 && head.url == request.url) {
    return forwardLines(std::move(answer.lines));
  }
  if (head.status >= 400 && head.status <= 599) {
    const std::string body = readErrorBody(answer.lines, stop, maximumStreamErrorBytes);
    validate(head, request, body, now());
  } else {
    answer.lines.cancel();
    validate(head, request, {}, now());
  }
  // validate() returns only for a 200 from the requested URL, handled above.
  throw TallyvaneAPIError::invalidResponse();
}

void TallyvaneClient::validateProjects(const std::vector<WorkProject>& projects) {
  if (projects.size() > maximumProjects) {
    throw TallyvaneAPIError::invalidResponse();
  }
  std::set<std::string_view> ids;
  for (const WorkProject& project : projects) {
    if (!ids.insert(project.id).second) {
      throw TallyvaneAPIError::invalidResponse();
    }
  }
  for (const WorkProject& project : projects) {
    if (project.id.empty() || project.id == "none" || project.name.empty()) {
      throw TallyvaneAPIError::invalidResponse();
    }
  }
}

}  // namespace tallyvane
