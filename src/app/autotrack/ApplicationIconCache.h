#pragma once

#include <map>
#include <optional>
#include <string>

#include <QImage>

#include "app/autotrack/ApplicationIconLocator.h"
#include "app/runtime/ThreadChecker.h"

namespace tallyvane {

// The icon images the day calendar shows beside application names, by application identity.
// Main thread only. One instance lives as long as the application; what it found for an
// identity is kept for that life, so an application installed later keeps the generic icon
// until the next start.
class ApplicationIconCache {
 public:
  explicit ApplicationIconCache(ApplicationIconLocator locator);

  // The application's icon, 64 by 64. No identity, an invalid one (never looked up on disk) and
  // one whose icon is not found give the generic application icon; the last is remembered with it.
  QImage icon(const std::optional<std::string>& bundleId);

  // The plain application icon drawn in code; made on first need and kept.
  const QImage& genericIcon();

 private:
  // Where every member is called: the thread that calls first (the main thread).
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  ApplicationIconLocator locator_;
  std::map<std::string, QImage> icons_;
  std::optional<QImage> genericIcon_;
};

}  // namespace tallyvane
