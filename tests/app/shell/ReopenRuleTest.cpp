#include "app/shell/ReopenRule.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(ReopenRuleTest, ChoosesWhatReopeningDoes) {
  using A = ReopenRule::Action;
  struct Case {
    bool visible, attached, connected, setup, canOpen;
    A expected;
  };
  const Case cases[] = {
      {true, true, true, true, true, A::nothing},
      {true, false, false, false, false, A::nothing},
      {false, false, false, false, true, A::showActivity},  // no controller yet
      {false, true, true, true, true, A::showActivity},
      {false, true, true, true, false, A::showActivity},
      {false, true, true, false, true, A::resumeSetupAndOpenOnboarding},
      {false, true, false, true, true, A::resumeSetupAndOpenOnboarding},
      {false, true, false, false, true, A::resumeSetupAndOpenOnboarding},
      {false, true, false, false, false, A::resumeSetup},
  };
  for (const auto& c : cases) {
    const ReopenRule::Situation s{c.visible, c.attached, c.connected, c.setup, c.canOpen};
    EXPECT_EQ(ReopenRule::decide(s), c.expected)
        << c.visible << c.attached << c.connected << c.setup << c.canOpen;
  }
}

}  // namespace
}  // namespace tallyvane
