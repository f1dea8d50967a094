#pragma once

#include <cstddef>
#include <stop_token>
#include <string_view>

#include "service/MacSignIn.h"
#include "service/TallyvaneClient.h"
#include "service/TallyvaneSession.h"

namespace tallyvane {

// The two service calls of the browser sign-in. Both throw TallyvaneAPIError, NetworkError and
// Cancelled as TallyvaneClient::send does.
namespace TallyvaneSignIn {

inline constexpr std::size_t minimumVerifierBytes = 43;
inline constexpr std::size_t maximumVerifierBytes = 128;

// Redeems the callback's code with the pending attempt's verifier ("POST
// api/internal/mac/exchange", without cookie or origin). A code that is not 43 base64url
// characters or a verifier outside 43 to 128 bytes throws invalidRequest() before anything is
// sent; an answer without a valid "cookie", "userId" and "workspaceId" throws invalidResponse().
MacSignIn redeemSignIn(const TallyvaneClient& client, std::string_view code, std::string_view verifier,
                       std::stop_token stop = {});

// Ends the session on the service ("POST api/auth/sign-out" with the body "{}"). Success is a 200
// answer; its body is not read.
void signOut(const TallyvaneClient& client, const TallyvaneSession& session, std::stop_token stop = {});

}  // namespace TallyvaneSignIn
}  // namespace tallyvane
