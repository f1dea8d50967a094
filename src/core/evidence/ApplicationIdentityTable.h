#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallyvane::ApplicationIdentityTable {

// Linux names an application goes by (its Flatpak or desktop-entry id, its WM_CLASS) for the
// products the privacy lists name, mapped onto the identifiers those lists use. With this one
// table the sensitive-application and private-window rules and the default exclusions work
// unchanged on Linux. docs/application-identities.md lists the same entries.

struct Entry {
  // Lower case.
  std::string_view linuxName;
  std::string_view identifier;
};

std::span<const Entry> entries();

// The listed identifier for a Linux name, compared lower-cased as identifiers are compared;
// nothing when the table does not know the name.
std::optional<std::string_view> identifier(std::string_view linuxName);

// The identity of an application from the names its window gives, most specific first: the first
// name the table knows gives its listed identifier; otherwise the first name that is a valid
// application identifier, unchanged; otherwise empty text.
std::string identity(std::span<const std::string> namesMostSpecificFirst);

}  // namespace tallyvane::ApplicationIdentityTable
