#include "timers/EventStreamParser.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(EventStreamParserTest, DispatchesEventNamesOnEmptyLines) {
  const struct {
    std::vector<std::string> lines;
    std::vector<std::string> dispatched;
  } cases[] = {
      {{"event: ready", "data: {}", ""}, {"ready"}},
      {{"event: change", "data: x", ""}, {"change"}},
      {{"event:change", "data", ""}, {"change"}},
      {{"event: ready", "", "data: x", ""}, {"message"}},
      {{"data: x", ""}, {"message"}},
      {{": keep-alive", ""}, {}},
      {{"event: change", ": comment", "data: x", ""}, {"change"}},
      {{"event:  change", "data: x", ""}, {" change"}},
      {{"Event: change", "data: x", ""}, {"message"}},
      {{"event: change", "data: 1", "", "event: change", "data: 2", ""}, {"change", "change"}},
      {{"event: change", "id: 4", "retry: 10", "data: x", "", ""}, {"change"}},
  };
  for (const auto& c : cases) {
    EventStreamParser parser;
    std::vector<std::string> dispatched;
    for (const std::string& line : c.lines) {
      if (std::optional<std::string> name = parser.consume(line)) {
        dispatched.push_back(*name);
      }
    }
    EXPECT_EQ(dispatched, c.dispatched) << testing::PrintToString(c.lines);
    EXPECT_EQ(parser, EventStreamParser{});
  }
}

}  // namespace
}  // namespace tallyvane
