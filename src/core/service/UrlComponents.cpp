#include "service/UrlComponents.h"

#include <algorithm>

namespace tallyvane {
namespace {

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
  return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
  return c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' ||
         c == ',' || c == ';' || c == '=';
}

// Every character is unreserved, a sub-delimiter, one of `extra`, or part of a "%XX" escape.
bool isWellFormed(std::string_view text, std::string_view extra) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size()) {
        return false;
      }
      if (!isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) {
        return false;
      }
      i += 2;
    } else if (!isUnreserved(c) && !isSubDelim(c) && extra.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool isIpLiteralBody(std::string_view body) {
  if (body.empty()) {
    return false;
  }
  if (body.front() == 'v' || body.front() == 'V') {
    // IPvFuture: "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
    const std::size_t dot = body.find('.');
    if (dot == std::string_view::npos || dot < 2 || dot + 1 >= body.size()) {
      return false;
    }
    return std::all_of(body.begin() + 1, body.begin() + dot, isHexDigit) &&
           std::all_of(body.begin() + dot + 1, body.end(),
                       [](char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; });
  }
  return body.find(':') != std::string_view::npos &&
         std::all_of(body.begin(), body.end(), [](char c) { return isHexDigit(c) || c == ':' || c == '.'; });
}

bool splitAuthority(std::string_view authority, UrlComponents& out) {
  std::string_view hostPort = authority;
  if (const std::size_t at = authority.find('@'); at != std::string_view::npos) {
    const std::string_view userInfo = authority.substr(0, at);
    hostPort = authority.substr(at + 1);
    if (!isWellFormed(userInfo, ":")) {
      return false;
    }
    const std::size_t colon = userInfo.find(':');
    out.user = std::string(userInfo.substr(0, colon));
    if (colon != std::string_view::npos) {
      out.password = std::string(userInfo.substr(colon + 1));
    }
  }

  std::string_view host;
  std::string_view rest;
  if (!hostPort.empty() && hostPort.front() == '[') {
    const std::size_t close = hostPort.find(']');
    if (close == std::string_view::npos || !isIpLiteralBody(hostPort.substr(1, close - 1))) {
      return false;
    }
    host = hostPort.substr(0, close + 1);
    rest = hostPort.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') {
      return false;
    }
  } else {
    const std::size_t colon = hostPort.find(':');
    host = hostPort.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : hostPort.substr(colon);
    if (!isWellFormed(host, "")) {
      return false;
    }
  }
  if (!rest.empty()) {
    const std::string_view digits = rest.substr(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) {
      return false;
    }
    out.port = std::string(digits);
  }
  if (!host.empty()) {
    out.host = std::string(host);
  }
  return true;
}

}  // namespace

std::optional<UrlComponents> UrlComponents::split(std::string_view text) {
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; })) {
    return std::nullopt;
  }
  UrlComponents out;
  std::string_view rest = text;

  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    const std::string_view fragment = rest.substr(hash + 1);
    if (!isWellFormed(fragment, ":@/?")) {
      return std::nullopt;
    }
    out.fragment = std::string(fragment);
    rest = rest.substr(0, hash);
  }
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    const std::string_view query = rest.substr(question + 1);
    if (!isWellFormed(query, ":@/?")) {
      return std::nullopt;
    }
    out.query = std::string(query);
    rest = rest.substr(0, question);
  }

  // A scheme is letters, digits, '+', '-' and '.' after a leading letter, ended by ':' before any
  // '/'; anything else makes the text a relative reference without a scheme.
  if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos && colon > 0 &&
                                                rest.substr(0, colon).find('/') == std::string_view::npos) {
    const std::string_view scheme = rest.substr(0, colon);
    if (isAlpha(scheme.front()) && std::all_of(scheme.begin(), scheme.end(), [](char c) {
          return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
        })) {
      out.scheme = std::string(scheme);
      rest = rest.substr(colon + 1);
    }
  }

  if (rest.starts_with("//")) {
    rest = rest.substr(2);
    const std::size_t slash = rest.find('/');
    if (!splitAuthority(rest.substr(0, slash), out)) {
      return std::nullopt;
    }
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  if (!isWellFormed(rest, ":@/")) {
    return std::nullopt;
  }
  // Without a scheme, a first path segment holding ':' would read as a scheme elsewhere.
  if (!out.scheme && !out.host) {
    const std::string_view first = rest.substr(0, rest.find('/'));
    if (first.find(':') != std::string_view::npos) {
      return std::nullopt;
    }
  }
  out.path = std::string(rest);
  return out;
}

std::optional<int> UrlComponents::portNumber() const {
  if (!port) {
    return std::nullopt;
  }
  int value = 0;
  for (char c : *port) {
    value = std::min(value * 10 + (c - '0'), 65536);
  }
  return value;
}

}  // namespace tallyvane
