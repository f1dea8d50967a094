#include "foundation/SharedValue.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// A value changed through one holder never shows through another that shared it, whichever way
// it is changed.
TEST(SharedValueTest, AChangeThroughOneHolderLeavesTheOthersAlone) {
  const std::vector<std::pair<const char*, std::function<void(SharedValue<std::string>&)>>> changes = {
      {"through ->", [](SharedValue<std::string>& v) { v->append(" changed"); }},
      {"through *", [](SharedValue<std::string>& v) { *v = "changed"; }},
      {"assigned", [](SharedValue<std::string>& v) { v = std::string("changed"); }},
      {"emplaced", [](SharedValue<std::string>& v) { v.emplace("changed"); }},
      {"reset", [](SharedValue<std::string>& v) { v.reset(); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    const SharedValue<std::string> original(std::string("value"));
    SharedValue<std::string> copy = original;
    EXPECT_TRUE(copy.shares(original));
    change(copy);
    EXPECT_EQ(*original, "value");
    EXPECT_NE(copy, original);

    // A value built from a shared pointer is shared with whoever else holds that pointer.
    const auto pooled = std::make_shared<std::string>("pooled");
    SharedValue<std::string> held = SharedValue<std::string>::sharing(pooled);
    change(held);
    EXPECT_EQ(*pooled, "pooled");
  }
}

TEST(SharedValueTest, ComparesValuesLikeAnOptional) {
  const SharedValue<std::string> a(std::string("x"));
  const SharedValue<std::string> b(std::string("x"));
  const SharedValue<std::string> none;
  EXPECT_FALSE(a.shares(b));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, none);
  EXPECT_EQ(none, std::nullopt);
  EXPECT_NE(a, std::nullopt);
  EXPECT_EQ(a, std::optional<std::string>("x"));
  EXPECT_NE(a, std::optional<std::string>("y"));
  EXPECT_NE(a, std::optional<std::string>());
  EXPECT_EQ(none, std::optional<std::string>());
  EXPECT_EQ(SharedValue<std::string>(std::optional<std::string>()), none);
  EXPECT_EQ(a.toOptional(), std::optional<std::string>("x"));
  EXPECT_THROW(static_cast<void>(none.value()), std::bad_optional_access);
  // Against a plain value, as an optional compares: an absent one equals none.
  EXPECT_TRUE(a == std::string("x"));
  EXPECT_FALSE(a == std::string("y"));
  EXPECT_FALSE(none == std::string());
  SharedValue<std::string> assigned;
  assigned = "x";
  EXPECT_EQ(assigned, a);
}

}  // namespace
}  // namespace tallyvane
