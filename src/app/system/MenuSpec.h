#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tallyvane {

// One row of a menu, independent of the toolkit or protocol that shows it. Texts are plain: each
// host escapes what it would otherwise read as a mnemonic or markup.
struct MenuRow {
  enum class Kind {
    action,     // a button that runs `run`
    text,       // an inert line
    header,     // an inert section title
    separator,  // a divider
    submenu,    // a row that opens `children`
  };

  Kind kind = Kind::action;
  std::string text;
  bool enabled = true;
  // The key pressed with the primary modifier (Ctrl on Linux), e.g. "q"; empty for none.
  std::string shortcut;
  // A freedesktop icon name shown before the text; empty for none.
  std::string glyph;
  // Names the action for tests and logs ("stop", "start-again:<id>"); empty for inert rows.
  std::string actionId;
  std::function<void()> run;
  std::vector<MenuRow> children;

  static MenuRow button(std::string text, std::string actionId, std::function<void()> run,
                        bool enabled = true, std::string shortcut = {});
  static MenuRow line(std::string text, std::string glyph = {});
  static MenuRow sectionHeader(std::string text);
  static MenuRow divider();

  // Everything but the action closures.
  bool operator==(const MenuRow& other) const;
};

struct MenuSpec {
  std::vector<MenuRow> rows;

  bool operator==(const MenuSpec& other) const { return rows == other.rows; }
  bool empty() const { return rows.empty(); }
};

}  // namespace tallyvane
