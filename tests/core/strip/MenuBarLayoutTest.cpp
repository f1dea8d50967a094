#include "strip/MenuBarLayout.h"

#include <gtest/gtest.h>

#include "foundation/StrictJson.h"

namespace tallyvane {
namespace {

using I = MenuBarItem;
using Items = std::vector<MenuBarItem>;

TEST(MenuBarItemTest, RawValuesTitlesAndTimerNeeds) {
  const struct {
    MenuBarItem item;
    std::string rawValue;
    bool needsTimer;
    std::string title;
  } cases[] = {
      {I::note, "note", true, "Description"},
      {I::project, "project", true, "Project"},
      {I::client, "client", true, "Client"},
      {I::elapsed, "elapsed", true, "Running Time"},
      {I::todayTime, "todayTime", false, "Today\u2019s Time"},
      {I::todayMoney, "todayMoney", false, "Today\u2019s Earnings"},
  };
  ASSERT_EQ(std::size(cases), MenuBarItems::allCases.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(MenuBarItems::allCases[i], c.item);
    EXPECT_EQ(MenuBarItems::rawValue(c.item), c.rawValue);
    EXPECT_EQ(MenuBarItems::fromRawValue(c.rawValue), c.item);
    EXPECT_EQ(MenuBarItems::needsTimer(c.item), c.needsTimer) << c.rawValue;
    EXPECT_EQ(MenuBarItems::title(c.item, false), c.title);
  }
  EXPECT_EQ(MenuBarItems::title(I::todayMoney, true), "Today\u2019s Profit");
  for (const char* text : {"Note", "today_time", "", " elapsed"}) {
    EXPECT_EQ(MenuBarItems::fromRawValue(text), std::nullopt) << text;
  }
}

TEST(MenuBarLayoutTest, ConstructionDropsRepetitionsAndTimerItemsWhileIdle) {
  const MenuBarLayout layout({I::elapsed, I::note, I::elapsed, I::todayTime},
                             {I::note, I::todayTime, I::todayTime, I::todayMoney});
  EXPECT_EQ(layout.running(), (Items{I::elapsed, I::note, I::todayTime}));
  EXPECT_EQ(layout.idle(), (Items{I::todayTime, I::todayMoney}));
  EXPECT_EQ(MenuBarLayout::standard().running(), Items{I::elapsed});
  EXPECT_TRUE(MenuBarLayout::standard().idle().empty());
}

TEST(MenuBarLayoutTest, InsertsMovesAndRefuses) {
  const Items start = {I::note, I::project, I::elapsed};
  const struct {
    MenuBarItem item;
    int index;
    bool whileRunning;
    bool allowed;
    Items running;
    Items idle;
  } cases[] = {
      {I::note, 2, true, true, {I::project, I::note, I::elapsed}, {}},
      {I::elapsed, 0, true, true, {I::elapsed, I::note, I::project}, {}},
      {I::client, -5, true, true, {I::client, I::note, I::project, I::elapsed}, {}},
      {I::client, 99, true, true, {I::note, I::project, I::elapsed, I::client}, {}},
      {I::note, 99, true, true, {I::project, I::elapsed, I::note}, {}},
      {I::todayTime, 99, false, true, start, {I::todayTime}},
      {I::note, 0, false, false, start, {}},
  };
  for (const auto& c : cases) {
    MenuBarLayout layout(start, {});
    EXPECT_EQ(layout.insert(c.item, c.index, c.whileRunning), c.allowed) << MenuBarItems::rawValue(c.item);
    EXPECT_EQ(layout, MenuBarLayout(c.running, c.idle))
        << MenuBarItems::rawValue(c.item) << " at " << c.index;
  }
}

TEST(MenuBarLayoutTest, MovesTellsWhetherADropChangesAnything) {
  const MenuBarLayout layout({I::note, I::project, I::elapsed}, {I::todayTime});
  EXPECT_FALSE(layout.moves(I::note, 0, true));
  EXPECT_FALSE(layout.moves(I::note, 1, true));
  EXPECT_TRUE(layout.moves(I::note, 2, true));
  EXPECT_TRUE(layout.moves(I::client, 3, true));
  EXPECT_FALSE(layout.moves(I::elapsed, 99, true));
  EXPECT_FALSE(layout.moves(I::note, 0, false));
  EXPECT_TRUE(layout.moves(I::todayMoney, 0, false));
  EXPECT_EQ(layout, MenuBarLayout({I::note, I::project, I::elapsed}, {I::todayTime}));
}

TEST(MenuBarLayoutTest, MoveExchangesTwoPlacesAndRemoveForgets) {
  const struct {
    MenuBarItem item;
    int offset;
    Items expected;
  } cases[] = {
      {I::note, 2, {I::elapsed, I::project, I::note}},     {I::note, 1, {I::project, I::note, I::elapsed}},
      {I::elapsed, -1, {I::note, I::elapsed, I::project}}, {I::note, -1, {I::note, I::project, I::elapsed}},
      {I::elapsed, 1, {I::note, I::project, I::elapsed}},  {I::client, 1, {I::note, I::project, I::elapsed}},
  };
  for (const auto& c : cases) {
    MenuBarLayout layout({I::note, I::project, I::elapsed}, {});
    layout.move(c.item, c.offset, true);
    EXPECT_EQ(layout.running(), c.expected) << MenuBarItems::rawValue(c.item) << " by " << c.offset;
  }
  MenuBarLayout layout({I::note, I::todayTime}, {I::todayTime});
  layout.remove(I::todayTime, false);
  layout.remove(I::client, true);
  EXPECT_EQ(layout, MenuBarLayout({I::note, I::todayTime}, {}));
}

TEST(MenuBarLayoutTest, InsertionIndexCountsCentresStrictlyLeft) {
  EXPECT_EQ(MenuBarLayout::insertionIndex(50, {20, 50, 80}), 1);
  EXPECT_EQ(MenuBarLayout::insertionIndex(51, {80, 20, 50}), 2);
  EXPECT_EQ(MenuBarLayout::insertionIndex(0, {}), 0);
  EXPECT_EQ(MenuBarLayout::insertionIndex(100, {20, 50, 80}), 3);
}

TEST(MenuBarLayoutTest, EncodesAndDecodesTheStoredForm) {
  const std::string standard = MenuBarLayout::standard().encoded();
  EXPECT_EQ(StrictJson::parse(standard), Json::parse(R"({"running":["elapsed"],"idle":[]})"));
  EXPECT_EQ(MenuBarLayout::decoded(standard), MenuBarLayout::standard());

  const MenuBarLayout full({I::note, I::project, I::client, I::elapsed, I::todayTime, I::todayMoney},
                           {I::todayMoney, I::todayTime});
  EXPECT_EQ(MenuBarLayout::decoded(full.encoded()), full);

  const MenuBarLayout cleaned = MenuBarLayout::decoded(
      R"({"running":["elapsed","elapsed","sparkles","note"],"idle":["note","todayTime","todayTime"],"x":1})");
  EXPECT_EQ(cleaned, MenuBarLayout({I::elapsed, I::note}, {I::todayTime}));
}

TEST(MenuBarLayoutTest, RefusesMalformedStoredForms) {
  const char* cases[] = {
      R"({"running":["elapsed"]})",
      R"({"idle":[]})",
      R"({"running":"elapsed","idle":[]})",
      R"({"running":[1],"idle":[]})",
      R"({"running":["elapsed"],"idle":null})",
      R"({"running":["elapsed"],"idle":[null]})",
      R"(["elapsed"])",
      R"("running")",
      "not json",
      "",
      "{\"running\":[\"elapsed\"],\"idle\":[\"\xFF\"]}",
  };
  for (const char* data : cases) {
    EXPECT_THROW(MenuBarLayout::decoded(data), JsonFormatError) << data;
    EXPECT_EQ(MenuBarLayout::storedOrStandard(std::string(data)), MenuBarLayout::standard()) << data;
  }
  EXPECT_EQ(MenuBarLayout::storedOrStandard(std::nullopt), MenuBarLayout::standard());
  EXPECT_EQ(MenuBarLayout::storedOrStandard(std::string(R"({"running":[],"idle":["todayTime"]})")),
            MenuBarLayout({}, {I::todayTime}));
}

TEST(MenuBarValuesTest, ElapsedSecondsCutTowardZeroAndNeverGoNegative) {
  const Date start(1000);
  EXPECT_EQ(MenuBarValues::elapsedBetween(start, start + 59.9), 59);
  EXPECT_EQ(MenuBarValues::elapsedBetween(start, start - 0.5), 0);
  EXPECT_EQ(MenuBarValues::elapsedBetween(start, start), 0);
  EXPECT_EQ(MenuBarValues::elapsedBetween(start, Date(std::numeric_limits<double>::quiet_NaN())), 0);
  EXPECT_EQ(MenuBarValues::elapsedBetween(Date(-1e300), Date(1e300)),
            std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace tallyvane
