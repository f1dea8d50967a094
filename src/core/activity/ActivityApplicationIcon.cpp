#include "activity/ActivityApplicationIcon.h"

#include <utility>

#include "activity/ActivityApplicationIdentifier.h"
#include "foundation/Base64.h"

namespace tallyvane {
std::optional<ActivityApplicationIcon> ActivityApplicationIcon::make(std::string bundleId,
                                                                     std::span<const std::uint8_t> png) {
  if (!ActivityApplicationIdentifier::isValid(bundleId) || png.empty() || png.size() > maximumBytes) {
    return std::nullopt;
  }
  return ActivityApplicationIcon(
      std::move(bundleId),
      Base64::encode(std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
}

std::vector<std::vector<ActivityApplicationIcon>> ActivityApplicationIcon::batches(
    const std::vector<ActivityApplicationIcon>& icons, std::int64_t budgetBytes) {
  std::vector<std::vector<ActivityApplicationIcon>> result;
  std::vector<ActivityApplicationIcon> current;
  std::int64_t currentBytes = 0;
  for (const ActivityApplicationIcon& icon : icons) {
    const auto size = static_cast<std::int64_t>(icon.bundleId_.size() + icon.png_.size());
    if (!current.empty() && (current.size() >= maximumPerRequest || currentBytes + size > budgetBytes)) {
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
