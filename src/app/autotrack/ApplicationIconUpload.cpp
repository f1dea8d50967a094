#include "app/autotrack/ApplicationIconUpload.h"

#include "activity/ActivityApplicationIdentifier.h"
#include "app/autotrack/ApplicationIconRenderer.h"

namespace tallyvane::ApplicationIconUpload {

std::optional<std::vector<std::uint8_t>> png(const std::string& bundleId,
                                             const ApplicationIconLocator& locator) {
  if (!ActivityApplicationIdentifier::isValid(bundleId)) {
    return std::nullopt;
  }
  const std::optional<std::filesystem::path> file = locator.iconFile(bundleId);
  if (!file) {
    return std::nullopt;
  }
  const std::optional<QImage> image = ApplicationIconRenderer::render(*file);
  if (!image) {
    return std::nullopt;
  }
  return ApplicationIconRenderer::png(*image);
}

std::vector<ActivityApplicationIcon> icons(const std::vector<std::string>& bundleIds,
                                           const ApplicationIconLocator& locator) {
  std::vector<ActivityApplicationIcon> result;
  for (const std::string& bundleId : bundleIds) {
    const std::optional<std::vector<std::uint8_t>> bytes = png(bundleId, locator);
    if (!bytes) {
      continue;
    }
    if (std::optional<ActivityApplicationIcon> icon = ActivityApplicationIcon::make(bundleId, *bytes)) {
      result.push_back(std::move(*icon));
    }
  }
  return result;
}

}  // namespace tallyvane::ApplicationIconUpload
