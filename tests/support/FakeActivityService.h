#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fakeservice/ServiceHandler.h"
#include "support/LoopbackServer.h"

namespace tallyvane {

// The service routes of sign-in and Auto Track on a loopback server, for end-to-end tests over the
// live transport. Each route answers well by default, computing its answer from the request (a
// sync is accepted with the counts it sent, an icon upload saves every icon, a summary echoes the
// episode and revision); tests script an error envelope, a raw (malformed) answer or a standing
// answer per route, and read the request log per route. The default and standing answers come
// from `handle`, which also serves in-process behind FakeTransport::serve; the scripted one-time
// answers exist on the loopback server only.
class FakeActivityService : public ServiceHandler {
 public:
  enum class Route { context, classify, summarize, sync, appIcons, exchange, signOut };

  explicit FakeActivityService(std::string workspaceID = "ws-1");

  LoopbackServer& server() { return server_; }
  // "http://127.0.0.1:<port>"
  std::string origin() const { return server_.origin(); }
  const std::string& workspaceID() const { return workspaceID_; }
  // The path of a route, with "/" in front, for this service's workspace.
  std::string path(Route route) const;

  // What the default answers hand out.
  struct Defaults {
    std::string workspaceName = "Studio";
    // JSON array text of the workspace's projects.
    std::string projects = R"([{"id":"p-1","name":"Website","context":"The public site"}])";
    std::string cookie = "tv_session=fresh-cookie";
    std::string userID = "user-1";
    // JSON array text sent as "missingApplicationIcons" by the sync route.
    std::string missingApplicationIcons = "[]";
    // The classify route has no default AI answer: its body is this text as given.
    std::string classifyAnswer = "{}";
  };
  void setDefaults(Defaults defaults);

  // The next request on `route` gets the service's error envelope {"error":{"code":...}} with
  // `status`, and a "Retry-After" header when given. Several calls queue in order.
  void failNext(Route route, int status, const std::string& code,
                const std::optional<std::string>& retryAfter = std::nullopt);
  // The next request on `route` gets `body` as it is (for malformed or hand-made answers).
  void answerNext(Route route, int status, std::string body);
  // Every later request on `route` gets `body` with status 200 (until replaced).
  void answerAlways(Route route, std::string body);

  // The default or standing answer of the route `request` names; 404 for any other request.
  ServiceReply handle(const HttpRequest& request) override;

  std::vector<LoopbackRequest> requests() const { return server_.requests(); }
  std::vector<LoopbackRequest> requests(Route route) const { return server_.requests(path(route)); }

 private:
  static std::string method(Route route);
  ServiceReply defaultReply(Route route, const std::string& requestBody) const;
  void install(Route route);

  std::string workspaceID_;
  LoopbackServer server_;
  mutable std::mutex mutex_;
  Defaults defaults_;
  std::map<Route, std::string> always_;
};

}  // namespace tallyvane
