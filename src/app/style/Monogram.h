#pragma once

#include <QString>

namespace tallyvane::Monogram {

// The first user-perceived character of `text` (one grapheme cluster, so a letter keeps its
// combining marks and a flag stays whole), upper-cased with the full case mapping ("ß" becomes
// "SS"); empty for an empty text. The account's and the workspaces' letter tiles both use it.
QString initial(const QString& text);

}  // namespace tallyvane::Monogram
