#include "platform/xdg/MimeAppsList.h"

#include <vector>

namespace tallyvane::MimeAppsList {

namespace {

constexpr std::string_view defaultsGroup = "[Default Applications]";

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
    line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  return line;
}

bool isKeyLine(std::string_view line, std::string_view key) {
  const auto t = trimmed(line);
  if (t.size() <= key.size() || t.substr(0, key.size()) != key)
    return false;
  return trimmed(t.substr(key.size())).front() == '=';
}

}  // namespace

std::string withDefault(std::string_view text, std::string_view mimeType, std::string_view desktopId) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const std::string entry = std::string(mimeType) + "=" + std::string(desktopId) + ";";

  std::string out;
  bool inDefaults = false;
  bool written = false;
  for (const auto line : lines) {
    const auto t = trimmed(line);
    if (!t.empty() && t.front() == '[') {
      if (inDefaults && !written) {
        out += entry + "\n";
        written = true;
      }
      inDefaults = t == defaultsGroup;
    } else if (inDefaults && isKeyLine(line, mimeType)) {
      if (!written)
        out += entry + "\n";
      written = true;
      continue;  // the earlier default, and any repeat of it, gives way
    }
    out += line;
    out += '\n';
  }
  if (!written) {
    if (!inDefaults) {
      if (!out.empty() && out.size() >= 2 && out.substr(out.size() - 2) != "\n\n")
        out += '\n';
      out += std::string(defaultsGroup) + "\n";
    }
    out += entry + "\n";
  }
  return out;
}

}  // namespace tallyvane::MimeAppsList
