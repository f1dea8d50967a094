#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/HttpRequest.h"

namespace tallyvane {

// What came back for one request: any status counts as an answer.
struct HttpResponse {
  int status = 0;
  std::vector<HttpHeaderField> headerFields;
  // The URL the answer is for; redirects are never followed, so it is the requested URL text.
  std::string url;
  // The whole body for `send`; empty for a line stream, whose body arrives as lines.
  std::string body;

  bool operator==(const HttpResponse&) const = default;

  // Header lookup ignores ASCII case, as HTTP field names do.
  std::optional<std::string> value(std::string_view headerName) const {
    return HttpHeaderField::find(headerFields, headerName);
  }
};

}  // namespace tallyvane
