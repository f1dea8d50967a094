#include "app/system/MenuSpec.h"

#include <utility>

namespace tallyvane {

MenuRow MenuRow::button(std::string text, std::string actionId, std::function<void()> run, bool enabled,
                        std::string shortcut) {
  MenuRow row;
  row.kind = Kind::action;
  row.text = std::move(text);
  row.actionId = std::move(actionId);
  row.run = std::move(run);
  row.enabled = enabled;
  row.shortcut = std::move(shortcut);
  return row;
}

MenuRow MenuRow::line(std::string text, std::string glyph) {
  MenuRow row;
  row.kind = Kind::text;
  row.text = std::move(text);
  row.enabled = false;
  row.glyph = std::move(glyph);
  return row;
}

MenuRow MenuRow::sectionHeader(std::string text) {
  MenuRow row;
  row.kind = Kind::header;
  row.text = std::move(text);
  row.enabled = false;
  return row;
}

MenuRow MenuRow::divider() {
  MenuRow row;
  row.kind = Kind::separator;
  row.enabled = false;
  return row;
}

bool MenuRow::operator==(const MenuRow& other) const {
  return kind == other.kind && text == other.text && enabled == other.enabled && shortcut == other.shortcut &&
         glyph == other.glyph && actionId == other.actionId && children == other.children;
}

}  // namespace tallyvane
