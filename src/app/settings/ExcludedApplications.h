#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane {

class DesktopApplicationIndex;

// The excluded-applications list as the settings show and edit it. The list is one text with an
// application identity a line; the controller's own comparison ignores surrounding spaces and
// letter case, but here every entry is taken exactly as written.
namespace ExcludedApplications {

// The entries, in order and with duplicates: the text split at every kind of line break (line
// feed, vertical tab, form feed, carriage return, next line, line and paragraph separator), empty
// pieces dropped, nothing trimmed.
std::vector<std::string> entries(std::string_view exclusions);

// The stored text without every entry equal to `identity`, joined by line feeds.
std::string removing(std::string_view exclusions, std::string_view identity);

// The stored text with `identity` appended; nothing when it is empty or already listed (exact
// text), so nothing needs saving.
std::optional<std::string> adding(std::string_view exclusions, std::string_view identity);

// The name shown for the default exclusions when no installed application answers to them.
std::optional<std::string> builtInName(std::string_view identity);

// The name to show for an identity: the installed application's name with every ".app" removed,
// else the built-in name, else "Unavailable app".
std::string appName(const DesktopApplicationIndex& index, std::string_view identity);

}  // namespace ExcludedApplications
}  // namespace tallyvane
