#include "app/shell/InstanceMessage.h"

#include <algorithm>

#include "foundation/Text.h"

namespace tallyvane {

namespace {

constexpr std::string_view urlPrefix = "url ";

bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

}  // namespace

std::optional<std::string> InstanceMessage::line() const {
  switch (kind) {
    case Kind::reopen:
      return std::string("reopen\n");
    case Kind::startNew:
      return std::string("start-new\n");
    case Kind::stopTimer:
      return std::string("stop-timer\n");
    case Kind::url:
      break;
  }
  if (url.empty() || hasControlCharacter(url) || !Text::isValidUtf8(url) ||
      urlPrefix.size() + url.size() > maxLineBytes) {
    return std::nullopt;
  }
  return std::string(urlPrefix) + url + "\n";
}

std::optional<InstanceMessage> InstanceMessage::parse(std::string_view line) {
  if (line.size() > maxLineBytes || !Text::isValidUtf8(line) || hasControlCharacter(line))
    return std::nullopt;
  if (line == "reopen")
    return InstanceMessage{Kind::reopen, {}};
  if (line == "start-new")
    return InstanceMessage{Kind::startNew, {}};
  if (line == "stop-timer")
    return InstanceMessage{Kind::stopTimer, {}};
  if (line.size() > urlPrefix.size() && line.substr(0, urlPrefix.size()) == urlPrefix) {
    return InstanceMessage{Kind::url, std::string(line.substr(urlPrefix.size()))};
  }
  return std::nullopt;
}

}  // namespace tallyvane
