#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "strip/MenuBarItem.h"
#include "strip/MenuBarText.h"
#include "strip/MenuBarValues.h"

namespace tallyvane {

// The user's arrangement of the strip: one list while a timer runs, one while none runs. Neither
// list holds an item twice and the idle list holds no item that needs a timer; every operation
// keeps that so.
class MenuBarLayout {
 public:
  MenuBarLayout() = default;
  // Later repetitions are dropped, and so are timer items in `idle`.
  MenuBarLayout(const std::vector<MenuBarItem>& running, const std::vector<MenuBarItem>& idle);

  // The running time alone while a timer runs, nothing while none runs.
  static MenuBarLayout standard();

  const std::vector<MenuBarItem>& running() const { return running_; }
  const std::vector<MenuBarItem>& idle() const { return idle_; }
  const std::vector<MenuBarItem>& items(bool whileRunning) const { return whileRunning ? running_ : idle_; }

  static bool allows(MenuBarItem item, bool whileRunning);

  // Puts `item` at `index` (clamped to the list) of the chosen list, moving it when it is there
  // already. False, and no change, when the list does not allow the item.
  bool insert(MenuBarItem item, int index, bool whileRunning);
  // Whether that insert is allowed and would change the layout.
  bool moves(MenuBarItem item, int index, bool whileRunning) const;
  void remove(MenuBarItem item, bool whileRunning);
  // Exchanges the item with the one `offset` places away; nothing when either place is missing.
  void move(MenuBarItem item, int offset, bool whileRunning);

  // The number of centres strictly left of `x`, in any order.
  static int insertionIndex(double x, const std::vector<double>& centers);

  // The strip's segments and spoken label for `values`, with money in `locale` (an ICU locale
  // identifier such as "en_US"; the caller passes the current one on every call).
  MenuBarText text(const MenuBarValues& values, std::string_view locale) const;

  // Compact JSON: {"idle":[...],"running":[...]} with the items' raw values in list order.
  std::string encoded() const;
  // Reads the stored form. Both keys must hold arrays of strings (anything else throws
  // JsonFormatError); strings that name no item are dropped, and the lists are cleaned as by the
  // constructor.
  static MenuBarLayout decoded(std::string_view data);
  // The stored layout, or the standard one when nothing readable is stored.
  static MenuBarLayout storedOrStandard(const std::optional<std::string>& data);

  bool operator==(const MenuBarLayout&) const = default;

 private:
  std::vector<MenuBarItem>& list(bool whileRunning) { return whileRunning ? running_ : idle_; }

  std::vector<MenuBarItem> running_;
  std::vector<MenuBarItem> idle_;
};

}  // namespace tallyvane
