#include "service/TallyvaneConfiguration.h"

#include <gtest/gtest.h>

#include "ServiceTesting.h"
#include "service/TallyvaneClient.h"

namespace tallyvane {
namespace {

using Arguments = std::vector<std::string>;

TEST(TallyvaneConfigurationTest, ChoosesTheServerOrigin) {
  const std::optional<std::string> none;
  const std::optional<std::string> configured = "http://127.0.0.1:4000/";
  const struct {
    Arguments arguments;
    std::optional<std::string> configured;
    std::string expected;
  } cases[] = {
      {{"tallyvane-activity", "--server", "http://localhost:3000"}, none, "http://localhost:3000"},
      {{"tallyvane-activity", "--server", "HTTP://LOCALHOST:3000/"}, configured, "http://localhost:3000"},
      {{"tallyvane-activity", "--verbose", "--server", "https://[::1]:8443", "x"},
       none,
       "https://[::1]:8443"},
      {{"tallyvane-activity"}, none, TallyvaneClient::productionURL()},
      {{}, none, TallyvaneClient::productionURL()},
      {{"tallyvane-activity"}, configured, "http://127.0.0.1:4000"},
      {{"tallyvane-activity", "--server=http://localhost:3000"}, configured, "http://127.0.0.1:4000"},
      {{"tallyvane-activity", "--SERVER", "http://localhost:3000"}, none, TallyvaneClient::productionURL()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TallyvaneConfiguration::serverURL(c.arguments, c.configured), c.expected)
        << ::testing::PrintToString(c.arguments);
  }
}

TEST(TallyvaneConfigurationTest, RefusesUnusableOrigins) {
  const struct {
    Arguments arguments;
    std::optional<std::string> configured;
  } cases[] = {
      {{"tallyvane-activity", "--server"}, std::nullopt},
      {{"tallyvane-activity", "--server", "http://localhost:1", "--server", "http://localhost:2"},
       std::nullopt},
      {{"tallyvane-activity", "--server", "--server"}, std::nullopt},
      {{"tallyvane-activity", "--server", "https://192.168.1.20"}, std::nullopt},
      {{"tallyvane-activity", "--server", "not a url"}, std::nullopt},
      {{"tallyvane-activity"}, std::string("")},
      {{"tallyvane-activity"}, std::string("http://localhost./")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing::apiErrorKindOf([&] { TallyvaneConfiguration::serverURL(c.arguments, c.configured); }),
              TallyvaneAPIError::Kind::invalidOrigin)
        << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
}  // namespace tallyvane
