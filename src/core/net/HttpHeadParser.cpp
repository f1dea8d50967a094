#include "net/HttpHeadParser.h"

#include <cstddef>

#include "foundation/Text.h"

namespace tallyvane {

namespace {

std::string_view trimmedFieldText(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

bool HttpHeadParser::add(std::string_view line) {
  if (line.starts_with("HTTP/")) {
    status_ = parseStatus(line);
    fields_.clear();
    return false;
  }
  const auto content = trimmedFieldText(line);
  if (content.empty()) {
    return status_ >= 200;
  }
  if ((line.front() == ' ' || line.front() == '\t') && !fields_.empty()) {
    fields_.back().value.append(" ").append(Text::repairUtf8(content));
    return false;
  }
  const auto colon = content.find(':');
  if (colon == std::string_view::npos) {
    return false;
  }
  fields_.push_back(HttpHeaderField{Text::repairUtf8(trimmedFieldText(content.substr(0, colon))),
                                    Text::repairUtf8(trimmedFieldText(content.substr(colon + 1)))});
  return false;
}

int HttpHeadParser::parseStatus(std::string_view line) {
  const auto space = line.find(' ');
  if (space == std::string_view::npos) {
    return 0;
  }
  int status = 0;
  for (std::size_t i = space + 1; i < line.size() && i < space + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') {
      return 0;
    }
    status = status * 10 + (line[i] - '0');
  }
  return status;
}

}  // namespace tallyvane
