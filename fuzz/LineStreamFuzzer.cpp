// The event-stream body as it arrives: split into lines whatever the chunking, then reduced to
// events. The first byte picks the chunk size, so the same body is also split at every boundary.
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "net/LineSplitter.h"
#include "timers/EventStreamParser.h"

using namespace tallyvane;

namespace {

std::vector<std::string> splitLines(std::string_view body, std::size_t chunkSize) {
  LineSplitter splitter;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < body.size(); at += chunkSize) {
    splitter.feed(body.substr(at, chunkSize), lines);
  }
  if (auto last = splitter.finish()) {
    lines.push_back(std::move(*last));
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::size_t chunkSize = data[0] % 16 + 1;
  const std::string_view body = fuzz::text(data + 1, size - 1);

  const std::vector<std::string> whole = splitLines(body, body.size() + 1);
  const std::vector<std::string> chunked = splitLines(body, chunkSize);
  fuzz::require(whole == chunked);

  EventStreamParser parser;
  for (const std::string& line : chunked) {
    // Each line keeps at most its budget of bytes before repair; U+FFFD takes three bytes in
    // place of one.
    fuzz::require(line.size() <= 3 * LineSplitter::maximumLineBytes);
    fuzz::require(line.find_first_of("\r\n") == std::string::npos);
    if (auto event = parser.consume(line)) {
      fuzz::require(!event->empty());
    }
  }
  return 0;
}
