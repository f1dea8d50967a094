#pragma once

#include <set>
#include <string>
#include <string_view>

namespace tallyvane::IdentifierList {

// Reads an application list the user typed, one identifier a line: split at every line break
// (LF, CR, CRLF, VT, FF, NEL, LS, PS), each piece trimmed of blanks and lower-cased, empty pieces
// dropped. Front identities are lower-cased before they are looked up in it.
std::set<std::string> parse(std::string_view text);

}  // namespace tallyvane::IdentifierList
