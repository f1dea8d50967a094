#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "activity/WorkProject.h"
#include "foundation/Date.h"
#include "net/HttpRequest.h"
#include "net/HttpResponse.h"
#include "net/LineStream.h"
#include "net/QelTransport.h"
#include "service/TallyvaneAccount.h"
#include "service/TallyvaneSession.h"
#include "service/TallyvaneWorkspaceChoice.h"

namespace tallyvane {

// The client of the Tallyvane service: its origin and the transport. An immutable value, copied
// into every caller and safe to use from many threads at once. Every call makes exactly one
// transport request and never retries; retries belong to the callers' own schedules.
//
// Errors: TallyvaneAPIError (see each operation), `Cancelled` when the caller's stop token is
// requested, and NetworkError (its code only) when the transport fails.
//
// An endpoint works in this order, and sends nothing when the first two steps fail:
//   1. check every identifier that goes into its path (`workspacePath` for the workspace);
//   2. build the request with `signedInRequest` (only the sign-in code exchange uses
//      `unauthenticatedRequest` alone);
//   3. set its own headers and body;
//   4. call `send` (or `stream`);
//   5. decode and check the answer; any mismatch is TallyvaneAPIError::invalidResponse().
class TallyvaneClient {
 public:
  struct QueryItem {
    std::string name;
    std::string value;

    bool operator==(const QueryItem&) const = default;
  };

  static constexpr double requestTimeout = 30;
  // A successful body may hold this many bytes; one more is an invalid response.
  static constexpr std::size_t maximumBodyBytes = 1'048'576;
  // An error body read from a line stream stops after the line that crosses this mark.
  static constexpr std::size_t maximumStreamErrorBytes = 65'536;
  static constexpr std::size_t maximumProjects = 100;

  // The wall clock the client reads, for Retry-After dates and answers checked against "now".
  using Clock = std::function<Date()>;

  // Normalises `baseURL` by the origin rules; throws TallyvaneAPIError::invalidOrigin().
  TallyvaneClient(std::string_view baseURL, std::shared_ptr<const QelTransport> transport,
                  Clock now = Date::now);

  // The origin in normal form: "scheme://host[:port]", lower case, no default port, no path.
  const std::string& baseURL() const { return baseURL_; }
  const std::shared_ptr<const QelTransport>& transport() const { return transport_; }
  // The current time by the client's clock.
  Date now() const { return now_(); }

  // The production origin (a build setting): "https://" and the service's public host.
  static const std::string& productionURL();

  // "TallyvaneMac/<short version> (build <build>; Linux <major>.<minor>)", computed once per
  // process from the build configuration and the running kernel's release.
  static const std::string& userAgent();
  static std::string userAgent(std::string_view shortVersion, std::string_view build,
                               std::string_view kernelRelease);

  // The origin rules. Accepts the production host over https on its default port, and
  // "localhost", "127.0.0.1" and "[::1]" over http or https on any port from 1 to 65535; refuses
  // user info, a query or fragment (even empty), any path but "/", and every other host. Gives
  // the origin in normal form; throws TallyvaneAPIError::invalidOrigin().
  static std::string normalizedBaseURL(std::string_view url);

  // The account namespace: lowercase hex SHA-256 of
  // baseURL + NUL + "workspace" + NUL + userID + NUL + workspaceID.
  std::string accountNamespace(std::string_view userID, std::string_view workspaceID) const;

  // A request for `path` (relative to the origin, no leading '/'), with the query items in order,
  // the 30-second time-out, "Accept" and "User-Agent", and "Content-Type: application/json" for
  // POST, PUT and PATCH. No body, no cookie. Throws TallyvaneAPIError::invalidRequest().
  HttpRequest unauthenticatedRequest(std::string_view path, std::string_view method,
                                     const std::vector<QueryItem>& query = {}) const;
  // The same request with the session's "Cookie" and the "Origin" of the base URL. Throws
  // TallyvaneAPIError::invalidRequest(), also for a session whose cookie breaks the cookie rule.
  HttpRequest signedInRequest(std::string_view path, std::string_view method,
                              const std::vector<QueryItem>& query, const TallyvaneSession& session) const;

  // "api/internal/workspaces/<workspaceID>/<tail>"; throws TallyvaneAPIError::invalidRequest()
  // when the identifier breaks TallyvaneWorkspaceChoice::isIdentifier.
  static std::string workspacePath(std::string_view tail, std::string_view workspaceID);

  // Sends the request once and returns the body of a 200 answer of at most 1,048,576 bytes.
  // Throws redirectRejected() for a 3xx answer or a changed final URL, invalidResponse() for an
  // over-long body or a 502 that reports an invalid AI answer, http(status, code, retryAfter) for
  // any other status, unavailable() for a transport failure that is neither a cancellation nor a
  // network error.
  std::string send(const HttpRequest& request, std::stop_token stop = {}) const;

  // Opens the response body as a stream of lines (for 200 with an unchanged final URL); the
  // stream passes the lines on unchanged and ends with the same errors as `send` for transport
  // failures. Any other answer throws as `send` does, with the error body of a 4xx or 5xx read
  // up to the line that crosses 65,536 bytes.
  LineStream stream(const HttpRequest& request, std::stop_token stop = {}) const;

  // The project list shared by the context and classification answers: at most 100 projects,
  // distinct ids (compared exactly), none with an empty id, the id "none" or an empty name.
  // Throws TallyvaneAPIError::invalidResponse().
  static void validateProjects(const std::vector<WorkProject>& projects);

  // `TallyvaneClientAccount::account` and `workspaces` of this client, for callers that bind a
  // member function.
  TallyvaneAccount account(const TallyvaneSession& session, std::stop_token stop = {}) const;
  std::vector<TallyvaneWorkspaceChoice> workspaces(const TallyvaneSession& session,
                                                   std::stop_token stop = {}) const;

 private:
  std::string baseURL_;
  std::shared_ptr<const QelTransport> transport_;
  Clock now_;
};

}  // namespace tallyvane
