#include "timers/TimerText.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one character

TEST(TimerTextTest, TitleIsTheTrimmedNoteOrTheProjectName) {
  EXPECT_EQ(TimerText::title(std::nullopt, "Website"), "Website");
  EXPECT_EQ(TimerText::title(" \n\t\u2028 ", "Website"), "Website");
  EXPECT_EQ(TimerText::title("  Fix login \n", "Website"), "Fix login");
  EXPECT_EQ(TimerText::title("", " Website "), " Website ");
}

TEST(TimerTextTest, MenuItemsFitOneLine) {
  const struct {
    std::string text;
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {"one\n\ntwo", 24, "one two"},
      {"one\r\ntwo\u2028three\u0085four", 60, "one two three four"},
      {"one  two", 24, "one  two"},
      {"\n\none\n", 24, "one"},
      {" padded ", 24, " padded "},
      {"abcde", 5, "abcde"},
      {"abcdef", 5, "abcd\u2026"},
      {"abc def", 5, "abc\u2026"},  // the cut ends after a space, which goes
      {"ab\tcdef", 4, "ab\u2026"},
      {family + family + family + "x", 4, family + family + family + "x"},
      {family + family + family + "xy", 4, family + family + family + "\u2026"},
      {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7!", 2, "\U0001F1E9\U0001F1EA\u2026"},
      {"e\u0301e\u0301e\u0301", 3, "e\u0301e\u0301e\u0301"},
      {"abc", 0, "\u2026"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimerText::menuItem(c.text, c.limit), c.expected) << c.text << " limit " << c.limit;
  }
  // 49 characters cut at 40: the first 39 and an ellipsis.
  const std::string note = std::string(38, 'n') + " " + std::string(10, 'm');
  EXPECT_EQ(TimerText::menuItem(note, 40), std::string(38, 'n') + "\u2026");
}

TEST(TimerTextTest, DurationsAndClocksTruncate) {
  const struct {
    std::int64_t seconds;
    std::string duration;
    std::string clock;
  } cases[] = {
      {-5, "0m", "00:00:00"},
      {-1, "0m", "00:00:00"},
      {0, "0m", "00:00:00"},
      {59, "0m", "00:00:59"},
      {3'599, "59m", "00:59:59"},
      {3'600, "1h 0m", "01:00:00"},
      {3'661, "1h 1m", "01:01:01"},
      {36'000, "10h 0m", "10:00:00"},
      {90'000, "25h 0m", "25:00:00"},
      {359'999, "99h 59m", "99:59:59"},
      {360'000, "100h 0m", "100:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimerText::duration(c.seconds), c.duration) << c.seconds;
    EXPECT_EQ(TimerText::clock(c.seconds), c.clock) << c.seconds;
  }
}

}  // namespace
}  // namespace tallyvane
