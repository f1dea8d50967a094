#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/HttpResponse.h"

namespace tallyvane {

// Collects one response head from the header lines of an exchange, one line at a time as they
// arrive; interim 1xx heads are skipped. Names and values are repaired to valid UTF-8, folded
// continuation lines join the field before them, and lines without a colon are ignored.
class HttpHeadParser {
 public:
  // True when `line` completed a final head.
  bool add(std::string_view line);

  HttpResponse head(const std::string& url) const { return HttpResponse{status_, fields_, url, {}}; }

 private:
  static int parseStatus(std::string_view line);

  int status_ = 0;
  std::vector<HttpHeaderField> fields_;
};

}  // namespace tallyvane
