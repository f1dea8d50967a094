#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/SharedList.h"

namespace tallyvane {
namespace {

using Texts = SharedList<std::string>;
using Numbers = SharedList<int>;

TEST(SharedListTest, ListsAreEqualByValueWhetherOrNotTheyShareElements) {
  const auto a = std::make_shared<const std::string>("a");
  const auto b = std::make_shared<const std::string>("b");
  const auto otherB = std::make_shared<const std::string>("b");
  const auto c = std::make_shared<const std::string>("c");
  const Texts shared(Texts::Elements{a, b});
  struct Case {
    const char* what;
    Texts other;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"the same list", shared, true},
      {"the same elements in a list of its own", Texts(Texts::Elements{a, b}), true},
      {"an equal value in another element", Texts(Texts::Elements{a, otherB}), true},
      {"a changed element", Texts(Texts::Elements{a, c}), false},
      {"one element more", Texts(Texts::Elements{a, b, c}), false},
      {"one element less", Texts(Texts::Elements{a}), false},
      {"the empty list", Texts(), false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(shared == test.other, test.equal) << test.what;
    EXPECT_EQ(test.other == shared, test.equal) << test.what;
  }
  EXPECT_EQ(Texts(), Texts(std::vector<std::string>{}));
  EXPECT_EQ(shared, (std::vector<std::string>{"a", "b"}));
}

std::vector<int> upTo(int n) {
  std::vector<int> values(static_cast<std::size_t>(n));
  std::iota(values.begin(), values.end(), 0);
  return values;
}

TEST(SharedListTest, ALongListReadsLikeAVector) {
  for (const int n : {0, 1, 255, 256, 257, 1000}) {
    const std::vector<int> values = upTo(n);
    const Numbers list(values);
    ASSERT_EQ(list.size(), values.size()) << n;
    EXPECT_EQ(list, values) << n;
    EXPECT_EQ(list.end() - list.begin(), n);
    EXPECT_TRUE(std::equal(list.rbegin(), list.rend(), values.rbegin(), values.rend())) << n;
    for (int i = 0; i < n; i += 37) {
      EXPECT_EQ(list[static_cast<std::size_t>(i)], i);
      EXPECT_EQ(*(list.begin() + i), i);
      EXPECT_EQ(*(list.end() - (n - i)), i);
      EXPECT_EQ(std::lower_bound(list.begin(), list.end(), i) - list.begin(), i);
    }
    if (n > 0) {
      EXPECT_EQ(list.front(), 0);
      EXPECT_EQ(list.back(), n - 1);
    }
    EXPECT_THROW(static_cast<void>(list.at(values.size())), std::out_of_range);
  }
}

// Takes out and puts in elements at the start, at piece boundaries, at the end and at random, and
// compares each result with the sorted values, and with the same list made afresh.
TEST(SharedListTest, AMergedListHoldsWhatASortGives) {
  std::mt19937 random(7);
  std::vector<int> values;
  for (int i = 0; i < 1500; i += 2) {
    values.push_back(i);
  }
  Numbers::Elements elements;
  for (const int value : values) {
    elements.push_back(std::make_shared<const int>(value));
  }
  Numbers list(elements);
  const auto less = [](int a, int b) { return a < b; };
  struct Step {
    std::vector<int> gone;  // positions in the list
    std::vector<int> added;
  };
  std::vector<Step> steps = {
      {{}, {}},
      {{0}, {-1}},
      {{255, 256}, {511, 513}},
      {{}, {1500, 1502, -5}},
      {{static_cast<int>(values.size()) - 1}, {}},
  };
  for (int i = 0; i < 40; ++i) {
    Step step;
    step.gone.push_back(static_cast<int>(random() % 700));
    for (int k = 0; k < 1 + i % 3; ++k) {
      step.added.push_back(static_cast<int>(random() % 1600) * 2 + 1);
    }
    if (i == 20) {
      // Enough in one piece that it is cut again.
      for (int k = 0; k < 600; ++k) {
        step.added.push_back(3001 + k * 2);
      }
    }
    steps.push_back(step);
  }
  for (std::size_t s = 0; s < steps.size(); ++s) {
    const Step& step = steps[s];
    std::vector<const int*> gone;
    std::vector<int> expected = list.toVector();
    for (const int position : step.gone) {
      gone.push_back(&list[static_cast<std::size_t>(position)]);
    }
    for (const int position : step.gone) {
      expected.erase(std::find(expected.begin(), expected.end(), list[static_cast<std::size_t>(position)]));
    }
    Numbers::Elements added;
    for (const int value : step.added) {
      added.push_back(std::make_shared<const int>(value));
      expected.push_back(value);
    }
    std::sort(expected.begin(), expected.end());
    const Numbers before = list;
    const std::vector<int> was = before.toVector();
    const std::optional<Numbers> merged = list.merged(gone, added, less);
    ASSERT_TRUE(merged) << "step " << s;
    EXPECT_EQ(*merged, expected) << "step " << s;
    EXPECT_EQ(*merged, Numbers(expected)) << "step " << s;
    EXPECT_EQ(before, was) << "the list merged from changed, step " << s;
    list = *merged;
  }
}

TEST(SharedListTest, AMergeOfAnElementTheListDoesNotHoldGivesNothing) {
  const Numbers list(upTo(600));
  const int other = 300;  // equal to one the list holds, but not that one
  EXPECT_FALSE(list.merged({&other}, {}, std::less<int>()));
  EXPECT_FALSE(Numbers().merged({&other}, {}, std::less<int>()));
  const std::optional<Numbers> intoEmpty = Numbers().merged(
      {}, {std::make_shared<const int>(2), std::make_shared<const int>(1)}, std::less<int>());
  ASSERT_TRUE(intoEmpty);
  EXPECT_EQ(*intoEmpty, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace tallyvane
