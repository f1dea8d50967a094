#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tallyvane {

// The items the tray strip can show. The order of `allCases` is the order of the designer's palette.
enum class MenuBarItem {
  note,
  project,
  client,
  elapsed,
  todayTime,
  todayMoney,
};

namespace MenuBarItems {

inline constexpr std::array<MenuBarItem, 6> allCases = {
    MenuBarItem::note,    MenuBarItem::project,   MenuBarItem::client,
    MenuBarItem::elapsed, MenuBarItem::todayTime, MenuBarItem::todayMoney,
};

// The stored name, also the item's identity ("note", "todayTime", ...).
std::string_view rawValue(MenuBarItem item);
// Exactly one of the six raw values, case-sensitive; anything else gives nothing.
std::optional<MenuBarItem> fromRawValue(std::string_view text);
// Items that show something of the running timer and so have no place in the idle strip.
bool needsTimer(MenuBarItem item);
// The designer's name of the item; the money item reads as profit or earnings.
std::string_view title(MenuBarItem item, bool profit);

}  // namespace MenuBarItems
}  // namespace tallyvane
