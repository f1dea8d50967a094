#include "strip/MenuBarLayout.h"

#include <gtest/gtest.h>

#include "foundation/Decimal.h"

namespace tallyvane {
namespace {

using I = MenuBarItem;
using Segments = std::vector<std::string>;

RunningTimer timer(std::optional<std::string> note) {
  RunningTimer t;
  t.id = "4B0B3F4E-6C8E-4E51-9C1B-2B0E7F6A1D10";
  t.clientName = "Acme";
  t.projectName = "Website";
  t.note = std::move(note);
  return t;
}

MenuBarValues running(std::optional<std::string> note, std::int64_t elapsed, bool showsSeconds = false) {
  MenuBarValues values;
  values.timer = timer(std::move(note));
  values.elapsedSeconds = elapsed;
  values.showsSeconds = showsSeconds;
  return values;
}

MenuBarText textOf(const MenuBarLayout& layout, const MenuBarValues& values) {
  return layout.text(values, "en_US");
}

TEST(MenuBarTextTest, JoinsSegmentsWithAMiddleDot) {
  EXPECT_EQ((MenuBarText{{}, ""}.text()), std::nullopt);
  EXPECT_EQ((MenuBarText{{"a"}, ""}.text()), "a");
  EXPECT_EQ((MenuBarText{{"a", "b", "c"}, ""}.text()), "a \u00B7 b \u00B7 c");
}

TEST(MenuBarTextTest, ShowsTheTimersItemsAndSpeaksThem) {
  const struct {
    const char* name;
    MenuBarLayout layout;
    MenuBarValues values;
    Segments segments;
    std::string label;
  } cases[] = {
      {"nothing while idle", MenuBarLayout::standard(), MenuBarValues{}, {}, "Tallyvane, no timer running"},
      {"the example",
       MenuBarLayout({I::note, I::elapsed}, {}),
       running("Homepage revisions", 3900),
       {"Homepage revisions", "1h 5m"},
       "Tallyvane, timer running, Homepage revisions, running for 1h 5m"},
      {"an empty note shows the project once",
       MenuBarLayout({I::note, I::project, I::elapsed}, {}),
       running("", 3900),
       {"Website", "1h 5m"},
       "Tallyvane, timer running, Website, running for 1h 5m"},
      {"seconds change the segment, not the speech",
       MenuBarLayout({I::note, I::project, I::elapsed}, {}),
       running(std::nullopt, 3900, true),
       {"Website", "01:05:00"},
       "Tallyvane, timer running, Website, running for 1h 5m"},
      {"negative elapsed time",
       MenuBarLayout({I::elapsed}, {}),
       running("x", -5),
       {"0m"},
       "Tallyvane, timer running, running for 0m"},
      {"negative elapsed clock",
       MenuBarLayout({I::elapsed}, {}),
       running("x", -5, true),
       {"00:00:00"},
       "Tallyvane, timer running, running for 0m"},
      {"client",
       MenuBarLayout({I::client, I::project}, {}),
       running("x", 0),
       {"Acme", "Website"},
       "Tallyvane, timer running, Acme, Website"},
      {"a canonically equal repeat is skipped",
       MenuBarLayout({I::note, I::project}, {}),
       running("Website", 0),
       {"Website"},
       "Tallyvane, timer running, Website"},
      {"timer items show nothing without a timer",
       MenuBarLayout({I::note}, {I::todayTime}),
       MenuBarValues{},
       {},
       "Tallyvane, no timer running"},
  };
  for (const auto& c : cases) {
    const MenuBarText text = textOf(c.layout, c.values);
    EXPECT_EQ(text.segments, c.segments) << c.name;
    EXPECT_EQ(text.accessibilityLabel, c.label) << c.name;
  }
  MenuBarValues decomposed = running("Caf\u00E9", 0);
  decomposed.timer->projectName = "Cafe\u0301";
  EXPECT_EQ(textOf(MenuBarLayout({I::note, I::project}, {}), decomposed).segments, Segments{"Caf\u00E9"});
}

TEST(MenuBarTextTest, CutsLongNamesToOneLineOfSixtyCharacters) {
  const std::string letters80(80, 'a');
  const std::string letters60(60, 'b');
  const struct {
    std::string note;
    std::string segment;
  } cases[] = {
      {letters80, std::string(59, 'a') + "\u2026"},
      {letters60, letters60},
      {"first line\nsecond line", "first line second line"},
      {std::string(59, 'c') + "\U0001F468\u200D\U0001F469\u200D\U0001F467",
       std::string(59, 'c') + "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
  };
  for (const auto& c : cases) {
    const MenuBarText text = textOf(MenuBarLayout({I::note}, {}), running(c.note, 0));
    EXPECT_EQ(text.segments, Segments{c.segment}) << c.note;
    // The spoken part is the title whole.
    EXPECT_EQ(text.accessibilityLabel, "Tallyvane, timer running, " + timer(c.note).title()) << c.note;
  }
}

TEST(MenuBarTextTest, ShowsTodaysTimeAndMoney) {
  const MenuBarLayout layout({I::elapsed}, {I::todayTime, I::todayMoney});
  MenuBarValues values;
  EXPECT_EQ(textOf(layout, values).segments, Segments{});

  values.todaySeconds = 0;
  EXPECT_EQ(textOf(layout, values), (MenuBarText{{"0m"}, "Tallyvane, no timer running, 0m today"}));

  values.todaySeconds = 7260;
  values.todayMoney = {{"EUR", Decimal(40)}, {"USD", *Decimal::parse("12.5")}};
  EXPECT_EQ(textOf(layout, values),
            (MenuBarText{{"2h 1m", "\u20AC40 + $13"},
                         "Tallyvane, no timer running, 2h 1m today, \u20AC40 + $13 earned today"}));
  values.profit = true;
  EXPECT_EQ(textOf(layout, values).accessibilityLabel,
            "Tallyvane, no timer running, 2h 1m today, \u20AC40 + $13 profit today");
  EXPECT_EQ(layout.text(values, "de_DE").segments[1], "40\u00A0\u20AC + 13\u00A0$");
}

TEST(MenuBarTextTest, NamesAnotherWorkspaceAfterTheTimersItems) {
  MenuBarValues values = running("Homepage", 60);
  values.elsewhere = TimerWorkspace{"W2", "Studio North"};
  values.todaySeconds = 120;
  const struct {
    const char* name;
    MenuBarLayout layout;
    Segments segments;
    std::string label;
  } cases[] = {
      {"after the timer's items",
       MenuBarLayout({I::note, I::elapsed}, {}),
       {"Homepage", "1m", "Studio North"},
       "Tallyvane, timer running, Homepage, running for 1m, in Studio North"},
      {"not without a timer item",
       MenuBarLayout({I::todayTime}, {}),
       {"2m"},
       "Tallyvane, timer running, 2m today"},
      {"not without segments", MenuBarLayout({I::todayMoney}, {}), {}, "Tallyvane, timer running"},
  };
  for (const auto& c : cases) {
    const MenuBarText text = textOf(c.layout, values);
    EXPECT_EQ(text.segments, c.segments) << c.name;
    EXPECT_EQ(text.accessibilityLabel, c.label) << c.name;
  }
  values.timer->note = "Studio North";
  EXPECT_EQ(textOf(MenuBarLayout({I::note}, {}), values).segments,
            (Segments{"Studio North", "Studio North"}));
}

}  // namespace
}  // namespace tallyvane
