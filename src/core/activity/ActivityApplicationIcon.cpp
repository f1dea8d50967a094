#include "activity/ActivityApplicationIcon.h"

#include <utility>

#include "activity/ActivityApplicationIdentifier.h"

namespace tallyvane {
namespace {

std::string base64(std::span<const std::uint8_t> bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    text += alphabet[(n >> 18) & 63];
    text += alphabet[(n >> 12) & 63];
    text += alphabet[(n >> 6) & 63];
    text += alphabet[n & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) {
      n |= std::uint32_t{bytes[i + 1]} << 8;
    }
    text += alphabet[(n >> 18) & 63];
    text += alphabet[(n >> 12) & 63];
    text += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

}  // namespace

std::optional<ActivityApplicationIcon> ActivityApplicationIcon::make(std::string bundleId,
                                                                     std::span<const std::uint8_t> png) {
  if (!ActivityApplicationIdentifier::isValid(bundleId) || png.empty() || png.size() > maximumBytes) {
    return std::nullopt;
  }
  return ActivityApplicationIcon(std::move(bundleId), base64(png));
}

std::vector<std::vector<ActivityApplicationIcon>> ActivityApplicationIcon::batches(
    const std::vector<ActivityApplicationIcon>& icons, std::int64_t maximumBytes) {
  std::vector<std::vector<ActivityApplicationIcon>> result;
  std::vector<ActivityApplicationIcon> current;
  std::int64_t currentBytes = 0;
  for (const ActivityApplicationIcon& icon : icons) {
    const auto size = static_cast<std::int64_t>(icon.bundleId_.size() + icon.png_.size());
    if (!current.empty() && (current.size() >= maximumPerRequest || currentBytes + size > maximumBytes)) {
      result.push_back(std::move(current));
      current.clear();
      currentBytes = 0;
    }
    current.push_back(icon);
    currentBytes += size;
  }
  if (!current.empty()) {
    result.push_back(std::move(current));
  }
  return result;
}

Json ActivityApplicationIcon::toJson() const {
  return Json{{"bundleId", bundleId_}, {"png", png_}};
}

}  // namespace tallyvane
