#include "updates/BuildVersion.h"

#include <algorithm>

#include "foundation/Ascii.h"

namespace tallyvane {

std::optional<BuildVersion> BuildVersion::parse(std::string_view text) {
  constexpr std::size_t maximumDigits = 18;
  BuildVersion version;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (part.empty() || part.size() > maximumDigits ||
        !std::all_of(part.begin(), part.end(), Ascii::isDigit)) {
      return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : part) {
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    version.parts.push_back(value);
    if (dot == std::string_view::npos) {
      return version;
    }
    text = text.substr(dot + 1);
  }
}

std::strong_ordering BuildVersion::operator<=>(const BuildVersion& other) const {
  const std::size_t count = std::max(parts.size(), other.parts.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t mine = i < parts.size() ? parts[i] : 0;
    const std::uint64_t theirs = i < other.parts.size() ? other.parts[i] : 0;
    if (mine != theirs) {
      return mine <=> theirs;
    }
  }
  return std::strong_ordering::equal;
}

}  // namespace tallyvane
