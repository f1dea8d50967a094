#include "app/autotrack/ActivityErrorText.h"

#include "activity/TallyvaneAPIError.h"
#include "foundation/NetworkError.h"
#include "service/ActivitySyncRetryPolicy.h"

namespace tallyvane::ActivityErrorText {
namespace {

// Calls `test` with the error when it is a std::exception; false for anything else.
template <class Test>
bool testing(const std::exception_ptr& error, Test test) {
  if (!error)
    return false;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    return test(caught);
  } catch (...) {
    return false;
  }
}

const TallyvaneAPIError* apiError(const std::exception& error) {
  return dynamic_cast<const TallyvaneAPIError*>(&error);
}

bool isKind(const std::exception& error, TallyvaneAPIError::Kind kind) {
  const TallyvaneAPIError* api = apiError(error);
  return api != nullptr && api->kind() == kind;
}

}  // namespace

bool isMembershipLoss(const std::exception_ptr& error) {
  return testing(error, [](const std::exception& caught) {
    const TallyvaneAPIError* api = apiError(caught);
    if (api == nullptr || api->kind() != TallyvaneAPIError::Kind::http)
      return false;
    return (api->status() == 403 && api->code() == "CLIENT_READ_ONLY") ||
           (api->status() == 404 && api->code() == "WORKSPACE_NOT_FOUND");
  });
}

std::string friendlyError(const std::exception_ptr& error, const std::string& fallback) {
  using Kind = TallyvaneAPIError::Kind;
  if (isMembershipLoss(error))
    return membershipLost;
  if (testing(error,
              [](const std::exception& e) { return ActivitySyncRetryPolicy::isAuthenticationFailure(e); }))
    return signInToKeepSyncing;
  if (testing(error, [](const std::exception& e) {
        return isKind(e, Kind::invalidOrigin) || isKind(e, Kind::invalidRequest) ||
               isKind(e, Kind::redirectRejected);
      }))
    return connectSecurely;
  if (testing(error, [](const std::exception& e) { return isKind(e, Kind::missingToken); }))
    return signInToContinue;
  if (testing(error, [](const std::exception& e) { return isKind(e, Kind::invalidResponse); }))
    return notOrganized;
  if (testing(error, [](const std::exception& e) { return isKind(e, Kind::credentialStorage); }))
    return keyringSave;
  return fallback;
}

std::string signInError(const std::exception_ptr& error) {
  const auto http = [](const std::exception& e) -> const TallyvaneAPIError* {
    const TallyvaneAPIError* api = apiError(e);
    return api != nullptr && api->kind() == TallyvaneAPIError::Kind::http ? api : nullptr;
  };
  if (testing(error, [&](const std::exception& e) {
        const TallyvaneAPIError* api = http(e);
        return api != nullptr && api->code() == "INVALID_HANDOFF";
      }))
    return signInExpired;
  if (testing(error, [&](const std::exception& e) {
        const TallyvaneAPIError* api = http(e);
        return api != nullptr && (api->status() == 401 || api->status() == 403);
      }))
    return signInInBrowser;
  // Every failure of the network layer, then the transport failures of the retry rules (which
  // also count the service being unavailable).
  if (testing(error, [](const std::exception& e) {
        return dynamic_cast<const NetworkError*>(&e) != nullptr ||
               ActivitySyncRetryPolicy::isTransportFailure(e);
      }))
    return unreachable;
  return signInFailed;
}

}  // namespace tallyvane::ActivityErrorText
