#include "updates/DebianVersion.h"

#include <algorithm>

#include "foundation/Ascii.h"

namespace tallyvane {
namespace {

bool allowed(std::string_view text, std::string_view punctuation) {
  return std::all_of(text.begin(), text.end(), [punctuation](char c) {
    return Ascii::isAlphanumeric(c) || punctuation.find(c) != std::string_view::npos;
  });
}

// Where a character sorts in the parts that are not digits: "~" before the end, the end before
// letters, letters before everything else.
int weight(std::string_view text, std::size_t at) {
  if (at >= text.size())
    return 0;
  const char c = text[at];
  if (Ascii::isDigit(c))
    return 0;
  if (Ascii::isAlpha(c))
    return c;
  if (c == '~')
    return -1;
  return static_cast<unsigned char>(c) + 256;
}

bool digitAt(std::string_view text, std::size_t at) {
  return at < text.size() && Ascii::isDigit(text[at]);
}

// dpkg's comparison of an upstream version or a revision: runs of non-digits by `weight`, then
// runs of digits as numbers of any length, alternately.
std::strong_ordering compareParts(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() || j < b.size()) {
    while ((i < a.size() && !digitAt(a, i)) || (j < b.size() && !digitAt(b, j))) {
      const int left = weight(a, i);
      const int right = weight(b, j);
      if (left != right)
        return left <=> right;
      ++i;
      ++j;
    }
    while (i < a.size() && a[i] == '0')
      ++i;
    while (j < b.size() && b[j] == '0')
      ++j;
    std::strong_ordering firstDifference = std::strong_ordering::equal;
    while (digitAt(a, i) && digitAt(b, j)) {
      if (firstDifference == 0)
        firstDifference = a[i] <=> b[j];
      ++i;
      ++j;
    }
    if (digitAt(a, i))
      return std::strong_ordering::greater;
    if (digitAt(b, j))
      return std::strong_ordering::less;
    if (firstDifference != 0)
      return firstDifference;
  }
  return std::strong_ordering::equal;
}

}  // namespace

std::optional<DebianVersion> DebianVersion::parse(std::string_view text) {
  DebianVersion version;
  if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    const std::string_view epoch = text.substr(0, colon);
    if (epoch.empty() || epoch.size() > 9 || !std::all_of(epoch.begin(), epoch.end(), Ascii::isDigit))
      return std::nullopt;
    for (const char c : epoch)
      version.epoch = version.epoch * 10 + static_cast<std::uint32_t>(c - '0');
    text.remove_prefix(colon + 1);
  }
  if (const std::size_t hyphen = text.rfind('-'); hyphen != std::string_view::npos) {
    version.revision = text.substr(hyphen + 1);
    if (version.revision.empty() || !allowed(version.revision, ".+~"))
      return std::nullopt;
    text = text.substr(0, hyphen);
  }
  if (text.empty() || !Ascii::isDigit(text.front()) || !allowed(text, ".+~-:"))
    return std::nullopt;
  version.upstream = text;
  return version;
}

std::strong_ordering DebianVersion::operator<=>(const DebianVersion& other) const {
  if (epoch != other.epoch)
    return epoch <=> other.epoch;
  if (const auto upstreams = compareParts(upstream, other.upstream); upstreams != 0)
    return upstreams;
  return compareParts(revision, other.revision);
}

}  // namespace tallyvane
