#include "app/settings/ExcludedApplications.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/system/DesktopApplicationIndex.h"
#include "foundation/LinuxWords.h"

namespace tallyvane::ExcludedApplications {
namespace {

// The length of the line break starting at `at`, or 0. A carriage return and line feed pair
// needs no case of its own: the empty piece between them is dropped.
std::size_t lineBreakAt(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  switch (byte(at)) {
    case '\n':
    case '\v':
    case '\f':
    case '\r':
      return 1;
    case 0xC2:  // U+0085 next line
      return at + 1 < text.size() && byte(at + 1) == 0x85 ? 2 : 0;
    case 0xE2:  // U+2028 line separator, U+2029 paragraph separator
      return at + 2 < text.size() && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9)
                 ? 3
                 : 0;
    default:
      return 0;
  }
}

std::string joined(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) {
    if (!text.empty()) {
      text += '\n';
    }
    text += entry;
  }
  return text;
}

struct BuiltInName {
  std::string_view identity;
  std::string_view name;
};

constexpr std::array<BuiltInName, 4> builtInNames = {{
    {"com.1password.1password", "1Password"},
    {"com.apple.Passwords", "Passwords"},
    {"com.bitwarden.desktop", "Bitwarden"},
    {"com.apple.keychainaccess", "Keychain Access"},
}};

}  // namespace

std::vector<std::string> entries(std::string_view exclusions) {
  std::vector<std::string> result;
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < exclusions.size()) {
    const std::size_t length = lineBreakAt(exclusions, at);
    if (length == 0) {
      ++at;
      continue;
    }
    if (at > start) {
      result.emplace_back(exclusions.substr(start, at - start));
    }
    at += length;
    start = at;
  }
  if (start < exclusions.size()) {
    result.emplace_back(exclusions.substr(start));
  }
  return result;
}

std::string removing(std::string_view exclusions, std::string_view identity) {
  std::vector<std::string> list = entries(exclusions);
  std::erase(list, std::string(identity));
  return joined(list);
}

std::optional<std::string> adding(std::string_view exclusions, std::string_view identity) {
  std::vector<std::string> list = entries(exclusions);
  if (identity.empty() || std::find(list.begin(), list.end(), identity) != list.end()) {
    return std::nullopt;
  }
  list.emplace_back(identity);
  return joined(list);
}

std::optional<std::string> builtInName(std::string_view identity) {
  for (const BuiltInName& entry : builtInNames) {
    if (entry.identity == identity) {
      return std::string(LinuxWords::sentence(entry.name));
    }
  }
  return std::nullopt;
}

std::string appName(const DesktopApplicationIndex& index, std::string_view identity) {
  if (const DesktopApplication* application = index.find(identity)) {
    // One pass from the left, so the pieces around a removed ".app" never make a new one.
    std::string name;
    const std::string_view whole = application->name;
    std::size_t from = 0;
    for (std::size_t at = whole.find(".app"); at != std::string_view::npos; at = whole.find(".app", from)) {
      name.append(whole.substr(from, at - from));
      from = at + 4;
    }
    name.append(whole.substr(from));
    return name;
  }
  if (std::optional<std::string> name = builtInName(identity)) {
    return std::move(*name);
  }
  return "Unavailable app";
}

}  // namespace tallyvane::ExcludedApplications
