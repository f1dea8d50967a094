#pragma once

#include <QString>

#include <optional>

#include "service/TallyvaneAccount.h"

namespace tallyvane::SettingsAccount {

// What the account section's identity row shows, from the controller's published values alone.
enum class Row {
  signedOut,     // "Not signed in" and "Sign In…"
  accountKnown,  // monogram, title and e-mail, "Sign Out"
  loadFailed,    // the failure sentence, "Try Again", "Sign Out"
  loading,       // a small progress indicator, "Loading your account…", "Sign Out"
};

Row row(bool connected, const std::optional<TallyvaneAccount>& account, bool accountUnavailable);

// The account's name; else its e-mail address; else "Signed in".
QString title(const TallyvaneAccount& account);

// The e-mail address as a second line: only when the name is the title and both are known.
std::optional<QString> secondLine(const TallyvaneAccount& account);

// The first user-perceived characters of the first two words of the name (words split at white
// space), else of the e-mail address, upper-cased with the full case mapping ("ß" becomes "SS");
// empty text when both are empty.
QString monogram(const TallyvaneAccount& account);

}  // namespace tallyvane::SettingsAccount
