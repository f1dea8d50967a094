#include "foundation/Text.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";  // 25 bytes
const std::string flags = "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7";  // two flags, 8 bytes each
const std::string decomposedE = "e\u0301";                             // 3 bytes
const std::string fffd = "\uFFFD";

TEST(TextTest, ByteBudgetsCutOnlyBetweenGraphemeClusters) {
  const struct {
    std::string text;
    std::size_t budget;
    std::string expected;
  } cases[] = {
      {"a" + family + "b", 1, "a"},
      {"a" + family + "b", 25, "a"},
      {"a" + family + "b", 26, "a" + family},
      {"a" + family + "b", 27, "a" + family + "b"},
      {flags, 7, ""},
      {flags, 15, "\U0001F1E9\U0001F1EA"},
      {flags, 16, flags},
      {decomposedE + "x", 2, ""},
      {decomposedE + "x", 3, decomposedE},
      {"ab\xFF", 10, "ab" + fffd},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text::prefixWithinUtf8Bytes(c.text, c.budget), c.expected) << c.text << " " << c.budget;
  }
}

TEST(TextTest, CountsUserCharactersAndUtf16Units) {
  EXPECT_EQ(Text::characterCount(family + flags + decomposedE + "a"), 5u);
  EXPECT_EQ(Text::prefixCharacters(flags + decomposedE + "a", 3), flags + decomposedE);
  EXPECT_EQ(Text::prefixCharacters(flags, 0), "");
  EXPECT_EQ(Text::utf16Length(family), 11u);
  EXPECT_EQ(Text::utf16Length("\u00E9a"), 2u);
}

TEST(TextTest, SplitsIntoUserCharacters) {
  const std::vector<std::string> expected = {family, flags.substr(0, 8), flags.substr(8), decomposedE, "\r\n",
                                             "a"};
  EXPECT_EQ(Text::characters(family + flags + decomposedE + "\r\na"), expected);
  EXPECT_EQ(Text::characters("a\xFF"), (std::vector<std::string>{"a", "\uFFFD"}));
  EXPECT_TRUE(Text::characters("").empty());
}

TEST(TextTest, RepairReplacesEachMaximalIllFormedSubpart) {
  const struct {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"plain \u00E9 " + family, "plain \u00E9 " + family},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"\xF0\x80\x80", fffd + fffd + fffd},
      {"a\xE2\x82", "a" + fffd},
      {"\xE2\x82"
       "A",
       fffd + "A"},
      {"\xED\xA0\x80", fffd + fffd + fffd},
      {"\xC3\x28", fffd + "("},
      {"\xC0\xAF", fffd + fffd},
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"\xF0\x9F\x98", fffd},
      {"\xFF\xFE", fffd + fffd},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text::repairUtf8(c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(Text::isValidUtf8(c.bytes), c.bytes == c.expected) << c.bytes;
  }
}

TEST(TextTest, TrimsTheTwoWhitespaceSets) {
  const struct {
    std::string text;
    std::string whitespace;
    std::string withNewlines;
  } cases[] = {
      {"\t a b\u00A0\u3000", "a b", "a b"},
      {" a\n", "a\n", "a"},
      {"\u2028\u0085a\r\x0B\x0C", "\u2028\u0085a\r\x0B\x0C", "a"},
      {"\u200Ba\u200B", "\u200Ba\u200B", "\u200Ba\u200B"},
      {" \t ", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text::trimmingWhitespace(c.text), c.whitespace) << c.text;
    EXPECT_EQ(Text::trimmingWhitespaceAndNewlines(c.text), c.withNewlines) << c.text;
  }
}

TEST(TextTest, ComparesCanonicallyAndNumerically) {
  EXPECT_TRUE(Text::canonicallyEqual("caf\u00E9", "cafe\u0301"));
  EXPECT_TRUE(Text::canonicallyEqual("\u212B", "\u00C5"));
  EXPECT_FALSE(Text::canonicallyEqual("cafe", "caf\u00E9"));
  EXPECT_EQ(Text::compareCanonical("cafe\u0301", "caf\u00E9"), 0);
  EXPECT_LT(Text::compareCanonical("a", "b"), 0);
  EXPECT_EQ(Text::nfc("cafe\u0301"), "caf\u00E9");

  EXPECT_LT(Text::compareNumeric("Workspace 9", "Workspace 10"), 0);
  EXPECT_GT(Text::compareNumeric("Workspace 10", "Workspace 9"), 0);
  EXPECT_LT(Text::compareNumeric("avocado", "Banana"), 0);
  EXPECT_EQ(Text::compareNumeric("cafe\u0301", "caf\u00E9"), 0);
  EXPECT_EQ(Text::compareNumeric("Alpha", "alpha"), 0);
}

TEST(TextTest, LowercasesWithoutLocaleRules) {
  EXPECT_EQ(Text::lowercased("\u00C0BC I \u0130"), "\u00E0bc i i\u0307");
}

}  // namespace
}  // namespace tallyvane
