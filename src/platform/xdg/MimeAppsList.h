#pragma once

#include <string>
#include <string_view>

namespace tallyvane::MimeAppsList {

// `text` (the content of a mimeapps.list, possibly empty) with `desktopId` as the default
// application of `mimeType` in the "[Default Applications]" group. Every other line, comment and
// group stays as it was; an earlier default for the type is replaced; the group is added at the
// end when missing.
std::string withDefault(std::string_view text, std::string_view mimeType, std::string_view desktopId);

}  // namespace tallyvane::MimeAppsList
