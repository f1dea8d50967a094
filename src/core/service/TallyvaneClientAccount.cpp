#include "service/TallyvaneClientAccount.h"

#include <set>

#include "activity/TallyvaneAPIError.h"

namespace tallyvane {
namespace {

// A signed-in GET whose body must be a JSON object; anything undecodable is an invalid response.
template <class Decode>
auto signedInRead(const TallyvaneClient& client, std::string_view path, const TallyvaneSession& session,
                  std::stop_token stop, Decode decode) {
  const std::string body = client.send(client.signedInRequest(path, "GET", {}, session), stop);
  try {
    return decode(StrictJson::requireObject(StrictJson::parse(body)));
  } catch (const JsonFormatError&) {
    throw TallyvaneAPIError::invalidResponse();
  }
}

}  // namespace

namespace TallyvaneClientAccount {

TallyvaneAccount account(const TallyvaneClient& client, const TallyvaneSession& session,
                         std::stop_token stop) {
  TallyvaneAccount account =
      signedInRead(client, "api/internal/account", session, stop, [](const Json& envelope) {
        return TallyvaneAccount::fromJson(StrictJson::required(envelope, "user"));
      });
  if (account.id != session.userID) {
    throw TallyvaneAPIError::invalidResponse();
  }
  return account;
}

std::vector<TallyvaneWorkspaceChoice> workspaces(const TallyvaneClient& client,
                                                 const TallyvaneSession& session, std::stop_token stop) {
  std::vector<TallyvaneWorkspaceChoice> list =
      signedInRead(client, "api/internal/workspaces", session, stop, [](const Json& envelope) {
        return StrictJson::asArray(StrictJson::required(envelope, "workspaces"),
                                   TallyvaneWorkspaceChoice::fromJson);
      });
  std::set<std::string_view> ids;
  for (const TallyvaneWorkspaceChoice& workspace : list) {
    if (!TallyvaneWorkspaceChoice::isIdentifier(workspace.id) || workspace.name.empty() ||
        !ids.insert(workspace.id).second) {
      throw TallyvaneAPIError::invalidResponse();
    }
  }
  return list;
}

}  // namespace TallyvaneClientAccount

TallyvaneAccount TallyvaneClient::account(const TallyvaneSession& session, std::stop_token stop) const {
  return TallyvaneClientAccount::account(*this, session, stop);
}

std::vector<TallyvaneWorkspaceChoice> TallyvaneClient::workspaces(const TallyvaneSession& session,
                                                                  std::stop_token stop) const {
  return TallyvaneClientAccount::workspaces(*this, session, stop);
}

}  // namespace tallyvane
