#pragma once

#include <QUrl>

namespace tallyvane {

// Opens a web address in the user's default browser (or a URL in the application that handles
// its scheme). False when no handler could be started.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual bool open(const QUrl& url) = 0;
};

}  // namespace tallyvane
