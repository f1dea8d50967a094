#include "net/LineSplitter.h"

#include "foundation/Text.h"

namespace tallyvane {

void LineSplitter::feed(std::string_view chunk, std::vector<std::string>& lines) {
  for (const char byte : chunk) {
    if (byte == '\r') {
      lines.push_back(Text::repairUtf8(buffer_));
      buffer_.clear();
      afterCarriageReturn_ = true;
    } else if (byte == '\n') {
      if (afterCarriageReturn_) {
        afterCarriageReturn_ = false;
      } else {
        lines.push_back(Text::repairUtf8(buffer_));
        buffer_.clear();
      }
    } else {
      if (buffer_.size() < maximumLineBytes) {
        buffer_.push_back(byte);
      }
      afterCarriageReturn_ = false;
    }
  }
}

std::optional<std::string> LineSplitter::finish() {
  afterCarriageReturn_ = false;
  if (buffer_.empty()) {
    return std::nullopt;
  }
  std::string line = Text::repairUtf8(buffer_);
  buffer_.clear();
  return line;
}

}  // namespace tallyvane
