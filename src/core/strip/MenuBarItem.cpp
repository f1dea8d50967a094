#include "strip/MenuBarItem.h"

namespace tallyvane::MenuBarItems {

std::string_view rawValue(MenuBarItem item) {
  switch (item) {
    case MenuBarItem::note:
      return "note";
    case MenuBarItem::project:
      return "project";
    case MenuBarItem::client:
      return "client";
    case MenuBarItem::elapsed:
      return "elapsed";
    case MenuBarItem::todayTime:
      return "todayTime";
    case MenuBarItem::todayMoney:
      return "todayMoney";
  }
  return "note";
}

std::optional<MenuBarItem> fromRawValue(std::string_view text) {
  for (MenuBarItem item : allCases) {
    if (rawValue(item) == text) {
      return item;
    }
  }
  return std::nullopt;
}

bool needsTimer(MenuBarItem item) {
  return item != MenuBarItem::todayTime && item != MenuBarItem::todayMoney;
}

std::string_view title(MenuBarItem item, bool profit) {
  switch (item) {
    case MenuBarItem::note:
      return "Description";
    case MenuBarItem::project:
      return "Project";
    case MenuBarItem::client:
      return "Client";
    case MenuBarItem::elapsed:
      return "Running Time";
    case MenuBarItem::todayTime:
      return "Today\u2019s Time";
    case MenuBarItem::todayMoney:
      return profit ? "Today\u2019s Profit" : "Today\u2019s Earnings";
  }
  return "";
}

}  // namespace tallyvane::MenuBarItems
