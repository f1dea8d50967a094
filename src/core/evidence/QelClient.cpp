#include "evidence/QelClient.h"

#include <optional>
#include <utility>

#include "activity/ClassificationError.h"
#include "activity/RetryPolicy.h"
#include "evidence/QelRequest.h"
#include "evidence/QelResponse.h"
#include "foundation/Ascii.h"
#include "foundation/NetworkError.h"
#include "foundation/StrictJson.h"
#include "net/HttpTransportError.h"

namespace tallyvane {

namespace {

bool isHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isValidPort(std::string_view port) {
  if (port.empty() || port.size() > 5) {
    return false;
  }
  int value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') {
      return false;
    }
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

// The gateway endpoint for an origin "scheme://host[:port]" (one trailing "/" allowed): no user
// information, path, query or fragment. Plain HTTP only towards the loopback interface.
std::optional<std::string> gatewayEndpoint(std::string_view origin) {
  if (origin.ends_with('/')) {
    origin.remove_suffix(1);
  }
  bool secure = false;
  std::string_view authority;
  if (Ascii::startsWithIgnoringCase(origin, "https://")) {
    secure = true;
    authority = origin.substr(8);
  } else if (Ascii::startsWithIgnoringCase(origin, "http://")) {
    authority = origin.substr(7);
  } else {
    return std::nullopt;
  }
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    host = authority.substr(0, close + 1);
    const auto after = authority.substr(close + 1);
    if (!after.empty()) {
      if (!after.starts_with(':')) {
        return std::nullopt;
      }
      port = after.substr(1);
      if (!isValidPort(port)) {
        return std::nullopt;
      }
    }
    for (const char c : host.substr(1, host.size() - 2)) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
            c == '.')) {
        return std::nullopt;
      }
    }
  } else {
    if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      if (!isValidPort(port)) {
        return std::nullopt;
      }
    }
    if (host.empty()) {
      return std::nullopt;
    }
    for (const char c : host) {
      if (!isHostCharacter(c)) {
        return std::nullopt;
      }
    }
  }
  if (host.size() < 2 || (!secure && host != "127.0.0.1" && host != "localhost" && host != "[::1]")) {
    return std::nullopt;
  }
  return std::string(origin) + std::string(QelClient::endpointPath);
}

}  // namespace

QelClient::QelClient(std::shared_ptr<const QelTransport> transport, std::string gatewayOrigin,
                     std::function<Date()> now)
    : transport_(std::move(transport)), gatewayOrigin_(std::move(gatewayOrigin)), now_(std::move(now)) {}

Classification QelClient::classify(const Observation& observation, const std::vector<WorkProject>& projects,
                                   const std::string& key, std::stop_token stop) const {
  if (key.empty()) {
    throw ClassificationError::missingKey();
  }
  const QelRequest qelRequest(observation, projects);
  const auto endpoint = gatewayEndpoint(gatewayOrigin_);
  if (!endpoint) {
    throw NetworkError(NetworkError::Code::badURL);
  }

  HttpRequest request;
  request.method = "POST";
  request.url = *endpoint;
  request.timeout = requestTimeout;
  request.headers = {{"Authorization", "Bearer " + key}, {"Content-Type", "application/json"}};
  request.body = qelRequest.toJson().dump(-1, ' ', false, Json::error_handler_t::replace);
  if (!request.hasSafeHeaders()) {
    throw ClassificationError::invalidRequest();
  }

  const HttpResponse response = [&] {
    try {
      return transport_->send(request, stop);
    } catch (const HttpTransportError& refused) {
      if (refused.kind() == HttpTransportError::Kind::unsafeHeader) {
        throw ClassificationError::invalidRequest();
      }
      throw ClassificationError::invalidResponse();
    }
  }();
  if (response.status != 200) {
    throw ClassificationError::http(response.status,
                                    RetryPolicy::retryAfter(response.value("Retry-After"), now_()));
  }
  const QelResponse answer = QelResponse::fromJson(StrictJson::parse(response.body));
  Classification classification = answer.validated(qelRequest, now_());
  classification.projectSnapshot.reset();
  for (const auto& project : projects) {
    if (project.id == classification.project.choice) {
      classification.projectSnapshot = project;
      break;
    }
  }
  return classification;
}

}  // namespace tallyvane
