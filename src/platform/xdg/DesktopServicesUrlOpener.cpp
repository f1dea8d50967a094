#include "platform/xdg/DesktopServicesUrlOpener.h"

#include <QDesktopServices>

namespace tallyvane {

bool DesktopServicesUrlOpener::open(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

}  // namespace tallyvane
