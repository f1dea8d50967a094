#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/updates/UpdateSession.h"

namespace tallyvane {

// What the update window shows for a session: plain texts (the feed's version and notes are
// outside text, capped and never rich text) and its buttons, the last one the default.
struct UpdateWindowContent {
  enum class Action { cancel, close, remindLater, download, showInFolder, install };
  struct Button {
    Action action;
    std::string text;
    bool operator==(const Button&) const = default;
  };

  std::string title;
  std::string message;
  std::string notes;     // empty: no notes box
  std::string location;  // where the package is; empty: not shown
  bool showsProgress = false;
  int progressPercent = -1;  // -1: busy without a figure
  std::vector<Button> buttons;

  bool operator==(const UpdateWindowContent&) const = default;

  // The version as remote text may appear in a sentence or a menu row: one line, at most 40
  // characters.
  static std::string shownVersion(std::string_view version);

  static UpdateWindowContent make(const UpdateSession& session, std::string_view currentVersion);
};

}  // namespace tallyvane
