#pragma once

#include <stop_token>
#include <vector>

#include "service/TallyvaneAccount.h"
#include "service/TallyvaneClient.h"
#include "service/TallyvaneSession.h"
#include "service/TallyvaneWorkspaceChoice.h"

// The account and workspace reads of the Tallyvane service, as functions of the client value.
// Errors of `TallyvaneClient::send` pass through unchanged; an answer that does not decode or
// breaks a rule below is TallyvaneAPIError::invalidResponse().
namespace tallyvane::TallyvaneClientAccount {

// The signed-in user, who must be the session's user.
TallyvaneAccount account(const TallyvaneClient& client, const TallyvaneSession& session,
                         std::stop_token stop = {});

// The user's workspaces in the service's order: every id meets the identifier rule and is listed
// once, every name is non-empty; an empty list is valid.
std::vector<TallyvaneWorkspaceChoice> workspaces(const TallyvaneClient& client,
                                                 const TallyvaneSession& session, std::stop_token stop = {});

}  // namespace tallyvane::TallyvaneClientAccount
