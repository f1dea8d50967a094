#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyvane {

// The parts of a URL exactly as written (RFC 3986 generic syntax), nothing resolved or rewritten.
// Library URL parsers canonicalise hosts and ports ("127.1", "localhost.", "0x7f.1"), which would
// let text through that the origin and callback rules must refuse; this splitter keeps the text.
// A part that is written but empty ("https://localhost/?") is present with an empty value.
struct UrlComponents {
  std::optional<std::string> scheme;
  std::optional<std::string> user;
  std::optional<std::string> password;
  std::optional<std::string> host;  // an IP literal keeps its brackets: "[::1]"
  std::optional<std::string> port;  // decimal digits, never empty
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool operator==(const UrlComponents&) const = default;

  // Nothing when the text is not a URI reference: bytes outside printable ASCII, characters the
  // syntax never allows ('<', '\\', '"', '{', ...), a broken percent escape, a malformed authority,
  // or a ':' with no port after it.
  static std::optional<UrlComponents> split(std::string_view text);

  // The port's value; nothing when absent, and a value above 65535 reads as 65536.
  std::optional<int> portNumber() const;
};

}  // namespace tallyvane
