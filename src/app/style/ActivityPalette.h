#pragma once

#include <QColor>

#include <string_view>

namespace tallyvane {

// The colour of each activity category, chosen by the category's place in the fixed category
// order, with a colour of its own for "unknown".
namespace ActivityPalette {

// `key` is a category's raw value as stored with a classification; a key that names no category
// gets the colour of the fifteenth place.
QColor color(std::string_view key);

}  // namespace ActivityPalette
}  // namespace tallyvane
