#pragma once

#include <QMenu>
#include <QString>

#include "app/system/MenuSpec.h"

namespace tallyvane::MenuSpecQMenu {

// A plain text as a QMenu shows it: "&" doubled, so no letter turns into a mnemonic.
QString escaped(const std::string& text);

// Replaces the menu's actions by the rows of `spec`. Each action runs its row's closure.
void fill(QMenu& menu, const MenuSpec& spec);

}  // namespace tallyvane::MenuSpecQMenu
