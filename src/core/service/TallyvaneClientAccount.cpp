// The account and workspace reads of TallyvaneClient.
#include <set>

#include "activity/TallyvaneAPIError.h"
#include "service/TallyvaneClient.h"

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

TallyvaneAccount TallyvaneClient::account(const TallyvaneSession& session, std::stop_token stop) const {
  TallyvaneAccount account =
      signedInRead(*this, "api/internal/account", session, stop, [](const Json& envelope) {
        return TallyvaneAccount::fromJson(StrictJson::required(envelope, "user"));
      });
  if (account.id != session.userID) {
    throw TallyvaneAPIError::invalidResponse();
  }
  return account;
}

std::vector<TallyvaneWorkspaceChoice> TallyvaneClient::workspaces(const TallyvaneSession& session,
                                                                  std::stop_token stop) const {
  std::vector<TallyvaneWorkspaceChoice> list =
      signedInRead(*this, "api/internal/workspaces", session, stop, [](const Json& envelope) {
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

}  // namespace tallyvane
