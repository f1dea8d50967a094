#include "app/autotrack/ApplicationIconCache.h"

#include <utility>

#include "activity/ActivityApplicationIdentifier.h"
#include "app/autotrack/ApplicationIconRenderer.h"

namespace tallyvane {

ApplicationIconCache::ApplicationIconCache(ApplicationIconLocator locator) : locator_(std::move(locator)) {}

QImage ApplicationIconCache::icon(const std::optional<std::string>& bundleId) {
  mainThread_.check();
  if (!bundleId || !ActivityApplicationIdentifier::isValid(*bundleId)) {
    return genericIcon();
  }
  if (const auto found = icons_.find(*bundleId); found != icons_.end()) {
    return found->second;
  }
  std::optional<QImage> image;
  if (const std::optional<std::filesystem::path> file = locator_.iconFile(*bundleId)) {
    image = ApplicationIconRenderer::render(*file);
  }
  QImage result = image ? std::move(*image) : genericIcon();
  icons_.emplace(*bundleId, result);
  return result;
}

const QImage& ApplicationIconCache::genericIcon() {
  mainThread_.check();
  if (!genericIcon_) {
    genericIcon_ = ApplicationIconRenderer::genericIcon();
  }
  return *genericIcon_;
}

}  // namespace tallyvane
