#include "service/TallyvaneSignIn.h"

#include <string>

#include "activity/TallyvaneAPIError.h"
#include "foundation/StrictJson.h"
#include "service/MacSignInRequest.h"
#include "service/TallyvaneWorkspaceChoice.h"

namespace tallyvane::TallyvaneSignIn {

MacSignIn redeemSignIn(const TallyvaneClient& client, std::string_view code, std::string_view verifier,
                       std::stop_token stop) {
  if (!MacSignInRequest::isCode(code) || verifier.size() < minimumVerifierBytes ||
      verifier.size() > maximumVerifierBytes) {
    throw TallyvaneAPIError::invalidRequest();
  }
  HttpRequest request = client.unauthenticatedRequest("api/internal/mac/exchange", "POST");
  Json body = Json::object();
  body["code"] = std::string(code);
  body["verifier"] = std::string(verifier);
  request.body = StrictJson::dumpCompact(body);

  const std::string answer = client.send(request, stop);
  MacSignIn signIn;
  try {
    const Json result = StrictJson::parse(answer);
    StrictJson::requireObject(result);
    signIn.session.cookie = StrictJson::requiredString(result, "cookie");
    signIn.session.userID = StrictJson::requiredString(result, "userId");
    signIn.workspaceID = StrictJson::requiredString(result, "workspaceId");
  } catch (const JsonFormatError&) {
    throw TallyvaneAPIError::invalidResponse();
  }
  if (!TallyvaneWorkspaceChoice::isIdentifier(signIn.workspaceID) ||
      !TallyvaneSession::isCookie(signIn.session.cookie) ||
      !TallyvaneSession::isIdentifier(signIn.session.userID)) {
    throw TallyvaneAPIError::invalidResponse();
  }
  return signIn;
}

void signOut(const TallyvaneClient& client, const TallyvaneSession& session, std::stop_token stop) {
  HttpRequest request = client.signedInRequest("api/auth/sign-out", "POST", {}, session);
  request.body = "{}";
  client.send(request, stop);
}

}  // namespace tallyvane::TallyvaneSignIn
