#pragma once

#include "app/system/UrlOpener.h"

namespace tallyvane {

// Opens URLs through the desktop (xdg-open outside a sandbox).
class DesktopServicesUrlOpener : public UrlOpener {
 public:
  bool open(const QUrl& url) override;
};

}  // namespace tallyvane
