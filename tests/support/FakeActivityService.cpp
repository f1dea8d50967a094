#include "support/FakeActivityService.h"

#include <nlohmann/json.hpp>

namespace tallyvane {
namespace {

constexpr FakeActivityService::Route allRoutes[] = {
    FakeActivityService::Route::context,   FakeActivityService::Route::classify,
    FakeActivityService::Route::summarize, FakeActivityService::Route::sync,
    FakeActivityService::Route::appIcons,  FakeActivityService::Route::exchange,
    FakeActivityService::Route::signOut,
};

// The request body as JSON; a body that is not JSON reads as null, so defaults fall back.
nlohmann::json bodyOf(const std::string& body) {
  return nlohmann::json::parse(body, nullptr, false);
}

std::size_t countOf(const nlohmann::json& body, const char* key) {
  if (body.is_object() && body.contains(key) && body[key].is_array()) {
    return body[key].size();
  }
  return 0;
}

}  // namespace

FakeActivityService::FakeActivityService(std::string workspaceID) : workspaceID_(std::move(workspaceID)) {
  for (Route route : allRoutes) {
    install(route);
  }
}

std::string FakeActivityService::path(Route route) const {
  const std::string workspace = "/api/internal/workspaces/" + workspaceID_ + "/activity/";
  switch (route) {
    case Route::context:
      return workspace + "context";
    case Route::classify:
      return workspace + "classify";
    case Route::summarize:
      return workspace + "summarize";
    case Route::sync:
      return workspace + "sync";
    case Route::appIcons:
      return workspace + "app-icons";
    case Route::exchange:
      return "/api/internal/mac/exchange";
    case Route::signOut:
      return "/api/auth/sign-out";
  }
  return {};
}

std::string FakeActivityService::method(Route route) {
  return route == Route::context ? "GET" : "POST";
}

void FakeActivityService::setDefaults(Defaults defaults) {
  std::lock_guard lock(mutex_);
  defaults_ = std::move(defaults);
}

void FakeActivityService::failNext(Route route, int status, const std::string& code,
                                   const std::optional<std::string>& retryAfter) {
  std::vector<HttpHeaderField> headers;
  if (retryAfter) {
    headers.push_back({"Retry-After", *retryAfter});
  }
  const nlohmann::json envelope = {{"error", {{"code", code}}}};
  server_.enqueue(method(route), path(route),
                  LoopbackReply::json(status, envelope.dump(), std::move(headers)));
}

void FakeActivityService::answerNext(Route route, int status, std::string body) {
  server_.enqueue(method(route), path(route), LoopbackReply::json(status, std::move(body)));
}

void FakeActivityService::answerAlways(Route route, std::string body) {
  std::lock_guard lock(mutex_);
  always_[route] = std::move(body);
}

void FakeActivityService::install(Route route) {
  server_.on(method(route), path(route), [this](const LoopbackRequest& request) {
    return LoopbackReply::from(handle(LoopbackServer::asHttpRequest(request)));
  });
}

ServiceReply FakeActivityService::handle(const HttpRequest& request) {
  const std::string requestPath = ServiceTarget::of(request.url).path;
  for (Route route : allRoutes) {
    if (request.method != method(route) || requestPath != path(route)) {
      continue;
    }
    {
      std::lock_guard lock(mutex_);
      if (const auto standing = always_.find(route); standing != always_.end()) {
        return ServiceReply::json(200, standing->second);
      }
    }
    return defaultReply(route, request.body);
  }
  return ServiceReply::error(404, "NOT_FOUND");
}

ServiceReply FakeActivityService::defaultReply(Route route, const std::string& requestBody) const {
  std::lock_guard lock(mutex_);
  const nlohmann::json body = bodyOf(requestBody);
  switch (route) {
    case Route::context:
      return ServiceReply::json(200, R"({"workspace":{"id":)" + nlohmann::json(workspaceID_).dump() +
                                         R"(,"name":)" + nlohmann::json(defaults_.workspaceName).dump() +
                                         R"(},"projects":)" + defaults_.projects + "}");
    case Route::classify:
      return ServiceReply::json(200, defaults_.classifyAnswer);
    case Route::summarize: {
      nlohmann::json answer = {
          {"title", "Reviewed the release notes"},
          {"summary", "Read and edited the release notes."},
          {"model", "fake-model"},
          {"promptVersion", "activity-summary-v2"},
          {"usage", {{"inputTokens", 120}, {"outputTokens", 30}}},
          {"referencedObservationIds", nlohmann::json::array()},
      };
      if (body.is_object()) {
        answer["episodeId"] = body.value("episodeId", nlohmann::json());
        answer["revision"] = body.value("revision", nlohmann::json());
        if (countOf(body, "samples") > 0 && body["samples"][0].is_object()) {
          answer["referencedObservationIds"].push_back(body["samples"][0].value("id", nlohmann::json()));
        }
      }
      return ServiceReply::json(200, answer.dump());
    }
    case Route::sync:
      return ServiceReply::json(
          200, R"({"accepted":)" + std::to_string(countOf(body, "episodes")) + R"(,"deleted":)" +
                   std::to_string(countOf(body, "deletedEpisodeIds")) + R"(,"missingApplicationIcons":)" +
                   defaults_.missingApplicationIcons + "}");
    case Route::appIcons:
      return ServiceReply::json(200, R"({"saved":)" + std::to_string(countOf(body, "icons")) + "}");
    case Route::exchange: {
      const nlohmann::json answer = {
          {"cookie", defaults_.cookie}, {"userId", defaults_.userID}, {"workspaceId", workspaceID_}};
      return ServiceReply::json(200, answer.dump());
    }
    case Route::signOut:
      return ServiceReply::json(200, R"({"ok":true})");
  }
  return ServiceReply::error(500, "NO_ROUTE");
}

}  // namespace tallyvane
