#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane {

// One header line of a request or response, as written on the wire.
struct HttpHeaderField {
  std::string name;
  std::string value;

  bool operator==(const HttpHeaderField&) const = default;

  // The value of the fields named `name` (ASCII case-insensitive); several such fields are joined
  // with ", " in their order, as HTTP combines repeated fields. Absent when none is present.
  static std::optional<std::string> find(const std::vector<HttpHeaderField>& fields, std::string_view name);
};

// A complete request as the caller built it; the transport sends it unchanged.
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeaderField> headers;
  std::string body;
  // The longest wait for data, in seconds (not for the whole exchange).
  double timeout = 60;

  bool operator==(const HttpRequest&) const = default;

  std::optional<std::string> value(std::string_view headerName) const {
    return HttpHeaderField::find(headers, headerName);
  }

  // Whether no header name or value holds CR, LF or NUL: such a byte would end the line on the
  // wire and let the text write headers of its own.
  bool hasSafeHeaders() const {
    const auto safe = [](std::string_view text) {
      return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
    };
    return std::all_of(headers.begin(), headers.end(),
                       [&](const HttpHeaderField& field) { return safe(field.name) && safe(field.value); });
  }
};

}  // namespace tallyvane
