#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "store/SharedList.h"

namespace tallyvane {
namespace {

using Texts = SharedList<std::string>;

std::shared_ptr<const Texts::Elements> elements(
    const std::vector<std::shared_ptr<const std::string>>& items) {
  return std::make_shared<const Texts::Elements>(items);
}

TEST(SharedListTest, ListsAreEqualByValueWhetherOrNotTheyShareElements) {
  const auto a = std::make_shared<const std::string>("a");
  const auto b = std::make_shared<const std::string>("b");
  const auto otherB = std::make_shared<const std::string>("b");
  const auto c = std::make_shared<const std::string>("c");
  const Texts shared(elements({a, b}));
  struct Case {
    const char* what;
    Texts other;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"the same list", shared, true},
      {"the same elements in a list of its own", Texts(elements({a, b})), true},
      {"an equal value in another element", Texts(elements({a, otherB})), true},
      {"a changed element", Texts(elements({a, c})), false},
      {"one element more", Texts(elements({a, b, c})), false},
      {"one element less", Texts(elements({a})), false},
      {"the empty list", Texts(), false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(shared == test.other, test.equal) << test.what;
    EXPECT_EQ(test.other == shared, test.equal) << test.what;
  }
  EXPECT_EQ(Texts(), Texts(std::vector<std::string>{}));
  EXPECT_EQ(shared, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace tallyvane
