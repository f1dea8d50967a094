#pragma once

#include <string>
#include <vector>

#include "app/system/MenuSpec.h"
#include "app/tray/TimerMenuState.h"

namespace tallyvane::test {

// One line per row, for comparing menus as tables:
//   "---" a separator, "# Start Again" a header, "Today: 1h 0m" an inert line,
//   "> Stop Timer ^." a button with its Ctrl shortcut, "> Stop Timer (off)" a disabled button,
//   "! text" an inert line with the warning glyph.
inline std::vector<std::string> describe(const std::vector<MenuRow>& rows) {
  std::vector<std::string> out;
  for (const MenuRow& row : rows) {
    switch (row.kind) {
      case MenuRow::Kind::separator:
        out.push_back("---");
        break;
      case MenuRow::Kind::header:
        out.push_back("# " + row.text);
        break;
      case MenuRow::Kind::text:
        out.push_back((row.glyph.empty() ? "" : "! ") + row.text + (row.enabled ? " (on)" : ""));
        break;
      case MenuRow::Kind::action:
      case MenuRow::Kind::submenu:
        out.push_back("> " + row.text + (row.shortcut.empty() ? "" : " ^" + row.shortcut) +
                      (row.enabled ? "" : " (off)"));
        break;
    }
  }
  return out;
}

inline RunningTimer timer(std::string project, std::string client, std::optional<std::string> note = {}) {
  RunningTimer t;
  t.id = "t1";
  t.projectId = "p1";
  t.projectName = std::move(project);
  t.clientName = std::move(client);
  t.note = std::move(note);
  return t;
}

inline RecentTimer recent(std::string id, std::string project, std::string client,
                          std::optional<std::string> note = {}) {
  RecentTimer r;
  r.id = std::move(id);
  r.projectId = "p-" + r.id;
  r.projectName = std::move(project);
  r.clientName = std::move(client);
  r.note = std::move(note);
  return r;
}

}  // namespace tallyvane::test
