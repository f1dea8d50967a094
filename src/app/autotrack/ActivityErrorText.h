#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace tallyvane::ActivityErrorText {

// The Auto Track controller's one-sentence texts for failed service exchanges. Each function
// tests its table in order and the first match wins; none of them fails.

// The service's answer that the user no longer tracks time in the workspace: HTTP 403 with
// "CLIENT_READ_ONLY" or HTTP 404 with "WORKSPACE_NOT_FOUND".
bool isMembershipLoss(const std::exception_ptr& error);

// A failed connection, context refresh or classification; `fallback` for everything the table
// does not name.
std::string friendlyError(const std::exception_ptr& error, const std::string& fallback);

// A failed browser sign-in code exchange.
std::string signInError(const std::exception_ptr& error);

// Calls `use` with the error as a std::exception; anything else stands as an unknown error.
template <class Use>
void withException(const std::exception_ptr& error, Use use) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    use(caught);
  } catch (...) {
    use(std::runtime_error("Unknown error"));
  }
}

// Whether the application runs from a place where it must not become a login item. Linux
// programs have no translocated or mounted-image copies, so this is always false here.
inline bool runningOutsideApplications() {
  return false;
}

inline constexpr const char* membershipLost = "You no longer track time in that workspace.";
inline constexpr const char* signInToKeepSyncing = "Sign in to Tallyvane again to keep syncing activity.";
inline constexpr const char* connectSecurely =
    "Couldn\u2019t connect securely to Tallyvane. Try connecting again.";
inline constexpr const char* signInToContinue = "Sign in to Tallyvane again to continue.";
inline constexpr const char* notOrganized =
    "Some activity could not be organized. It is still saved on this computer.";
inline constexpr const char* keyringSave = "Couldn\u2019t save your sign-in in the keyring. Try again.";

inline constexpr const char* signInExpired = "That sign-in expired. Try again.";
inline constexpr const char* signInInBrowser = "Sign in again in your browser, then try again.";
inline constexpr const char* unreachable =
    "Couldn\u2019t reach Tallyvane. Check your connection and try again.";
inline constexpr const char* signInFailed = "Couldn\u2019t sign in. Try again.";

}  // namespace tallyvane::ActivityErrorText
