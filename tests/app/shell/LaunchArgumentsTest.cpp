#include "app/shell/LaunchArguments.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

using Kind = InstanceMessage::Kind;

TEST(LaunchArgumentsTest, ReadsTheRequestAndKeepsTheServer) {
  struct Case {
    std::vector<std::string> arguments;
    InstanceMessage request;
    std::vector<std::string> persistent;
  };
  const Case cases[] = {
      {{}, {Kind::reopen, {}}, {}},
      {{"--server", "http://127.0.0.1:8080"}, {Kind::reopen, {}}, {"--server", "http://127.0.0.1:8080"}},
      {{"app.tallyvane.mac://callback?code=A"}, {Kind::url, "app.tallyvane.mac://callback?code=A"}, {}},
      {{"--start-new", "--server", "x"}, {Kind::startNew, {}}, {"--server", "x"}},
      {{"--stop-timer"}, {Kind::stopTimer, {}}, {}},
      {{"--server", "--start-new"},
       {Kind::reopen, {}},
       {"--server", "--start-new"}},  // a value, not a request
  };
  for (const auto& c : cases) {
    const auto parsed = LaunchArguments::parse(c.arguments);
    EXPECT_EQ(parsed.request, c.request);
    EXPECT_EQ(parsed.persistent, c.persistent);
    EXPECT_FALSE(parsed.error.has_value());
  }
  EXPECT_TRUE(LaunchArguments::parse({"--server"}).error.has_value());
}

}  // namespace
}  // namespace tallyvane
