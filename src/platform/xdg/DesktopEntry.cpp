#include "platform/xdg/DesktopEntry.h"

#include <algorithm>

#include "foundation/Text.h"

namespace tallyvane::DesktopEntry {

namespace {

bool isPlainCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
         c == '_' || c == '-' || c == '+' || c == ',' || c == ':' || c == '@';
}

bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

}  // namespace

std::optional<std::string> execArgument(std::string_view argument) {
  if (argument.empty() || !Text::isValidUtf8(argument) || hasControlCharacter(argument))
    return std::nullopt;
  if (std::all_of(argument.begin(), argument.end(), isPlainCharacter))
    return std::string(argument);
  // Inside double quotes, '"', '`', '$' and '\' take a backslash; the string value then doubles
  // every backslash once more.
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$') {
      quoted += "\\\\";
      quoted += c;
    } else if (c == '\\') {
      quoted += "\\\\\\\\";
    } else if (c == '%') {
      quoted += "%%";
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

std::optional<std::string> execLine(const std::vector<std::string>& arguments) {
  if (arguments.empty())
    return std::nullopt;
  std::string line;
  for (const auto& argument : arguments) {
    const auto escaped = execArgument(argument);
    if (!escaped)
      return std::nullopt;
    if (!line.empty())
      line += ' ';
    line += *escaped;
  }
  return line;
}

bool isPlainExecPath(std::string_view path) {
  return path.size() > 1 && path.front() == '/' && std::all_of(path.begin(), path.end(), isPlainCharacter);
}

std::string escapedValue(std::string_view value) {
  std::string escaped;
  for (char c : value) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\t':
        escaped += "\\t";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string text(const Entry& entry) {
  std::string out = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  out += "Name=" + escapedValue(entry.name) + "\n";
  out += "Exec=" + entry.exec + "\n";
  out += "Terminal=false\n";
  if (!entry.mimeTypes.empty()) {
    out += "MimeType=";
    for (const auto& type : entry.mimeTypes)
      out += type + ";";
    out += "\n";
  }
  if (!entry.actions.empty()) {
    out += "Actions=";
    for (const auto& action : entry.actions)
      out += action.id + ";";
    out += "\n";
    for (const auto& action : entry.actions) {
      out += "\n[Desktop Action " + action.id + "]\n";
      out += "Name=" + escapedValue(action.name) + "\n";
      out += "Exec=" + action.exec + "\n";
    }
  }
  return out;
}

}  // namespace tallyvane::DesktopEntry
