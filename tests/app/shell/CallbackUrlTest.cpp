#include "app/shell/CallbackUrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tallyvane {
namespace {

TEST(CallbackUrlTest, AcceptsOnlyUrlsOfTheCallbackScheme) {
  struct Case {
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {"app.tallyvane.mac://callback?code=A1&state=S", true},
      {"APP.Tallyvane.MAC://callback?code=A1&state=S", true},  // scheme compared in lower case
      {"app.tallyvane.mac:callback", true},
      {"app.tallyvane.mac.dev://callback?code=A1", false},  // the other build's scheme
      {"https://tallyvane.app/callback?code=A1", false},
      {"app.tallyvane.ma://callback", false},
      {"callback?code=A1", false},  // no scheme
      {"://callback", false},
      {"", false},
      {"1app.tallyvane.mac://x", false},                                   // a scheme starts with a letter
      {"app.tallyvane.mac://call back", false},                            // no URL
      {std::string("app.tallyvane.mac://callback?code=\xff\xfe"), false},  // not UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallbackUrl::accept(c.text, "app.tallyvane.mac").has_value(), c.accepted) << c.text;
  }
}

TEST(CallbackUrlTest, KeepsTheTextAsItCame) {
  const std::string text = "App.Tallyvane.Mac://callback?code=A%41b&state=q;w'e$HOME#frag";
  EXPECT_EQ(CallbackUrl::accept(text, "app.tallyvane.mac"), std::optional<std::string>(text));
}

}  // namespace
}  // namespace tallyvane
