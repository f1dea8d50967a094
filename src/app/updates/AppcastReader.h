#pragma once

#include <string_view>
#include <vector>

#include "updates/UpdateItem.h"

namespace tallyvane::AppcastReader {

// The namespace of the feed's own elements and attributes.
inline constexpr std::string_view updateNamespace = "https://tallyvane.app/xmlns/update/1";

// The items of an update feed: RSS 2.0 whose channel holds <item> elements, each with <title>,
// <description> (release notes, kept as plain text), and in the update namespace <version> (the
// build version), <shortVersion>, <system> and <architecture>, and an <enclosure> with "url",
// "length" and the update namespace's "signature". A document with a document type declaration is
// refused as a whole (no entity of any kind is expanded), as is anything that is not well-formed.
// Throws UpdateError (feedInvalid).
std::vector<UpdateItem> read(std::string_view xml);

}  // namespace tallyvane::AppcastReader
