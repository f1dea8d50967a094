#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane::DesktopEntry {

// One argument of an Exec line, quoted and escaped the way desktop entries require (and "%"
// doubled), so a launcher passes it through unchanged. None for an argument that cannot travel
// safely: empty, not UTF-8, or holding a control character such as a line break.
std::optional<std::string> execArgument(std::string_view argument);

// A whole Exec value from separate arguments; none when any argument is refused.
std::optional<std::string> execLine(const std::vector<std::string>& arguments);

// Whether `path` is an absolute path that needs no quoting in an Exec line. The generic
// xdg-open path runs a URL handler's Exec without understanding quotes, so the scheme handler's
// program path must be one of these.
bool isPlainExecPath(std::string_view path);

// The value of a string key: backslashes and line breaks escaped.
std::string escapedValue(std::string_view value);

struct Action {
  std::string id;  // letters, digits and "-"
  std::string name;
  std::string exec;  // an Exec value
};

struct Entry {
  std::string name;
  std::string exec;
  std::vector<std::string> mimeTypes;
  std::vector<Action> actions;
  bool operator==(const Entry&) const = default;
};

// The text of an application entry.
std::string text(const Entry& entry);

}  // namespace tallyvane::DesktopEntry
