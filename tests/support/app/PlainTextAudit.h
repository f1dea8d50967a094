#pragma once

#include <string>
#include <vector>

class QWidget;

namespace tallyvane::testing {

// Text from outside as an audit feeds it to the views: markup, an ampersand and a letter written
// with a combining mark (the "é" decomposed).
inline const std::string outsideText = "<b>R&D</b> e\u0301cole";

// Walks `root` and everything under it (popups, menus and dialogs parented to it included): every
// label, button, line, list and combo row, menu row and action, tooltip, window title and
// accessible name and description. Each text that shows a piece of `outsideText` but not all of
// it as written (markup rendered, an "&" taken as a mnemonic, an entity shown escaped) is a fault,
// named with the widget and what it shows.
std::vector<std::string> plainTextFaults(const QWidget& root);

}  // namespace tallyvane::testing
