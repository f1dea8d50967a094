#pragma once

#include <QWidget>

#include <vector>

namespace tallyvane {

// Tab follows what the screen shows: the order the layouts hold the widgets in, top to bottom and
// leading to trailing, rather than the order they happened to be made or moved in. A widget that
// takes the focus by Tab is one stop (whatever it holds inside is its own); a scroll area's stops
// are those of its content; a widget without a layout gives its children's in the order they were
// made (groups it places itself, left to right); windows of their own (popups) are left out.
namespace TabOrder {

// The widgets under `root` that Tab may stop at, in that order, shown or not.
std::vector<QWidget*> stops(const QWidget& root);

// Makes Qt's focus chain follow `stops(root)`, for views whose widgets are all made up front.
void chain(const QWidget& root);

// Moves the focus from the focus widget to the next (or previous) stop under `root` that is shown
// and enabled, wrapping around. False, changing nothing, when the focus is on none of the stops.
// For views that build rows again while shown: their new widgets would come last in Qt's chain.
bool move(const QWidget& root, bool next);

}  // namespace TabOrder
}  // namespace tallyvane
