#include "activity/ActivityApplicationIdentifier.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(ActivityApplicationIdentifierTest, AppliesTheIdentifierRule) {
  const struct {
    std::string identifier;
    bool valid;
  } cases[] = {
      {"com.example.app", true},
      {"COM.Example_App-2", true},
      {"a", true},
      {"7", true},
      {"com..example.", true},
      {std::string(255, 'a'), true},
      {std::string(256, 'a'), false},
      {"", false},
      {"-com.example", false},
      {".com.example", false},
      {"_com.example", false},
      {" com.example", false},
      {"com.example ", false},
      {"com.exa mple", false},
      {"com/example", false},
      {"com.ex\xC3\xA4mple", false},
      {std::string("com\0example", 11), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ActivityApplicationIdentifier::isValid(c.identifier), c.valid) << c.identifier;
  }
}

TEST(ActivityApplicationIdentifierTest, ValidatedKeepsTheTextOrGivesNothing) {
  EXPECT_EQ(ActivityApplicationIdentifier::validated("Com.Example.App"), "Com.Example.App");
  EXPECT_EQ(ActivityApplicationIdentifier::validated("com.example.app "), std::nullopt);
}

}  // namespace
}  // namespace tallyvane
