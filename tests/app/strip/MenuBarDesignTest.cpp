#include "app/strip/MenuBarDesign.h"

#include <gtest/gtest.h>

#include "foundation/Decimal.h"

namespace tallyvane {
namespace {

using MenuBarDesign::DropOperation;
using MenuBarDesign::StripProposal;

RunningTimer realTimer() {
  RunningTimer timer;
  timer.id = "t-1";
  timer.clientName = "Acme";
  timer.projectName = "Audit";
  timer.note = "Ledger review";
  timer.elapsedSeconds = 60;
  return timer;
}

MenuBarLayout everything() {
  return MenuBarLayout({MenuBarItem::note, MenuBarItem::project, MenuBarItem::client, MenuBarItem::elapsed,
                        MenuBarItem::todayTime, MenuBarItem::todayMoney},
                       {MenuBarItem::todayTime, MenuBarItem::todayMoney});
}

TEST(MenuBarDesignTest, SampleValuesFillWhatTheControllerLacks) {
  const MenuBarValues running = MenuBarDesign::values(MenuBarValues{}, true);
  ASSERT_TRUE(running.timer);
  EXPECT_EQ(*running.timer, MenuBarDesign::sampleTimer());
  EXPECT_EQ(running.timer->projectName, "Website refresh");
  EXPECT_EQ(running.timer->clientName, "Northstar");
  EXPECT_EQ(running.timer->note, "Homepage revisions");
  EXPECT_EQ(running.timer->id, "00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(running.elapsedSeconds, 3900);
  EXPECT_EQ(running.todaySeconds, 18720);
  ASSERT_EQ(running.todayMoney.size(), 1U);
  EXPECT_EQ(running.todayMoney[0], (TodayMoney{"USD", Decimal(540)}));

  const MenuBarValues idle = MenuBarDesign::values(MenuBarValues{}, false);
  EXPECT_FALSE(idle.timer);
  EXPECT_EQ(idle.todaySeconds, 18720);
  EXPECT_EQ(idle.todayMoney, running.todayMoney);
  // The sample is made once and kept.
  EXPECT_EQ(&MenuBarDesign::sampleTimer(), &MenuBarDesign::sampleTimer());
}

TEST(MenuBarDesignTest, RealValuesStayAndTheWorkspaceNeverShows) {
  MenuBarValues controller;
  controller.timer = realTimer();
  controller.elapsedSeconds = 125;
  controller.elsewhere = TimerWorkspace{"w-2", "Side business"};
  controller.todaySeconds = 600;
  controller.profit = true;
  controller.showsSeconds = true;

  const MenuBarValues running = MenuBarDesign::values(controller, true);
  EXPECT_EQ(running.timer, realTimer());
  EXPECT_EQ(running.elapsedSeconds, 125);
  EXPECT_FALSE(running.elsewhere);
  EXPECT_EQ(running.todaySeconds, 600);
  EXPECT_EQ(running.todayMoney, (std::vector<TodayMoney>{{"USD", Decimal(540)}}));
  EXPECT_TRUE(running.profit);
  EXPECT_TRUE(running.showsSeconds);

  const MenuBarValues idle = MenuBarDesign::values(controller, false);
  EXPECT_FALSE(idle.timer);
  EXPECT_FALSE(idle.elsewhere);

  const MenuBarText preview = MenuBarDesign::preview(everything(), controller, true, "en_US");
  EXPECT_EQ(preview.segments,
            (std::vector<std::string>{"Ledger review", "Audit", "Acme", "00:02:05", "10m", "$540"}));
}

TEST(MenuBarDesignTest, ChipTexts) {
  MenuBarValues realMoney;
  realMoney.todayMoney = {{"EUR", Decimal(12)}};
  realMoney.profit = true;
  const struct {
    MenuBarItem item;
    bool whileRunning;
    MenuBarValues controller;
    std::string text;
  } cases[] = {
      {MenuBarItem::note, true, {}, "Homepage revisions"},
      {MenuBarItem::project, true, {}, "Website refresh"},
      {MenuBarItem::client, true, {}, "Northstar"},
      {MenuBarItem::elapsed, true, {}, "1h 5m"},
      {MenuBarItem::todayTime, true, {}, "5h 12m"},
      {MenuBarItem::todayMoney, true, {}, "$540"},
      {MenuBarItem::todayTime, false, {}, "5h 12m"},
      {MenuBarItem::todayMoney, false, realMoney, "\u20AC12"},
      // Timer items have nothing to show without a timer: their title stands in.
      {MenuBarItem::project, false, {}, "Project"},
      {MenuBarItem::elapsed, false, {}, "Running Time"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MenuBarDesign::chipText(c.item, c.controller, c.whileRunning, "en_US"), c.text)
        << MenuBarItems::rawValue(c.item) << " whileRunning=" << c.whileRunning;
  }
}

TEST(MenuBarDesignTest, InsertionIndexCountsCentresLeftOfThePointer) {
  const MenuBarChipFrames frames = {{MenuBarItem::project, {40, 90}}, {MenuBarItem::client, {100, 160}}};
  const std::vector<double> centers =
      MenuBarDesign::centers({MenuBarItem::project, MenuBarItem::client}, frames);
  EXPECT_EQ(centers, (std::vector<double>{65, 130}));
  const struct {
    double x;
    int index;
  } cases[] = {{0, 0}, {64.9, 0}, {65, 0}, {65.5, 1}, {130, 1}, {130.1, 2}, {500, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(MenuBarDesign::index(c.x, centers), c.index) << c.x;
  }
  // An item without a frame yet contributes nothing.
  EXPECT_EQ(MenuBarDesign::centers({MenuBarItem::note, MenuBarItem::client}, frames),
            (std::vector<double>{130}));
}

TEST(MenuBarDesignTest, CaretStandsInTheGapsAndOnlyWhereTheListWouldChange) {
  const MenuBarLayout two({MenuBarItem::project, MenuBarItem::client}, {});
  const MenuBarChipFrames frames = {{MenuBarItem::project, {40, 90}}, {MenuBarItem::client, {100, 160}}};
  const MenuBarDrag fromPalette{MenuBarItem::todayTime, std::nullopt};
  const MenuBarDrag projectChip{MenuBarItem::project, true};
  const struct {
    const char* name;
    MenuBarLayout layout;
    bool whileRunning;
    std::optional<MenuBarHover> hover;
    std::optional<MenuBarDrag> drag;
    MenuBarChipFrames frames;
    std::optional<double> caret;
  } cases[] = {
      {"empty strip", MenuBarLayout(), false, MenuBarHover::insert(0), fromPalette, {}, 31},
      {"first", two, true, MenuBarHover::insert(0), fromPalette, frames, 39},
      {"before the first", two, true, MenuBarHover::insert(-3), fromPalette, frames, 39},
      {"gap", two, true, MenuBarHover::insert(1), fromPalette, frames, 95},
      {"last", two, true, MenuBarHover::insert(2), fromPalette, frames, 161},
      {"past the last", two, true, MenuBarHover::insert(7), fromPalette, frames, 161},
      {"no hover", two, true, std::nullopt, fromPalette, frames, std::nullopt},
      {"refused", two, true, MenuBarHover::refuse(), fromPalette, frames, std::nullopt},
      {"a chip just before itself", two, true, MenuBarHover::insert(0), projectChip, frames, std::nullopt},
      {"a chip just after itself", two, true, MenuBarHover::insert(1), projectChip, frames, std::nullopt},
      {"a chip further on", two, true, MenuBarHover::insert(2), projectChip, frames, 161},
      {"a chip without a frame", two, true, MenuBarHover::insert(1), fromPalette,
       MenuBarChipFrames{{MenuBarItem::project, {40, 90}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MenuBarDesign::caretX(c.hover, c.drag, c.layout, c.whileRunning, c.frames), c.caret) << c.name;
  }
}

TEST(MenuBarDesignTest, StripProposals) {
  const std::vector<double> centers = {65, 130};
  const struct {
    const char* name;
    std::optional<MenuBarDrag> drag;
    bool whileRunning;
    StripProposal proposal;
  } cases[] = {
      {"palette to running",
       MenuBarDrag{MenuBarItem::project, std::nullopt},
       true,
       {MenuBarHover::insert(1), DropOperation::copy}},
      {"within running",
       MenuBarDrag{MenuBarItem::project, true},
       true,
       {MenuBarHover::insert(1), DropOperation::move}},
      {"idle to running",
       MenuBarDrag{MenuBarItem::todayTime, false},
       true,
       {MenuBarHover::insert(1), DropOperation::copy}},
      {"running to idle",
       MenuBarDrag{MenuBarItem::todayTime, true},
       false,
       {MenuBarHover::insert(1), DropOperation::copy}},
      {"within idle",
       MenuBarDrag{MenuBarItem::todayMoney, false},
       false,
       {MenuBarHover::insert(1), DropOperation::move}},
      {"timer item into idle",
       MenuBarDrag{MenuBarItem::project, std::nullopt},
       false,
       {MenuBarHover::refuse(), DropOperation::forbidden}},
      {"timer chip into idle",
       MenuBarDrag{MenuBarItem::elapsed, true},
       false,
       {MenuBarHover::refuse(), DropOperation::forbidden}},
      {"no drag of ours", std::nullopt, true, {MenuBarHover::refuse(), DropOperation::forbidden}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MenuBarDesign::stripProposal(c.drag, c.whileRunning, 100, centers), c.proposal) << c.name;
  }
}

TEST(MenuBarDesignTest, ValidationNeedsADragOfOursAndPlainText) {
  const MenuBarDrag chip{MenuBarItem::todayTime, false};
  const MenuBarDrag entry{MenuBarItem::todayTime, std::nullopt};
  EXPECT_TRUE(MenuBarDesign::stripValidates(chip, true));
  EXPECT_TRUE(MenuBarDesign::stripValidates(entry, true));
  EXPECT_FALSE(MenuBarDesign::stripValidates(entry, false));
  EXPECT_FALSE(MenuBarDesign::stripValidates(std::nullopt, true));
  EXPECT_TRUE(MenuBarDesign::paletteValidates(chip, true));
  EXPECT_FALSE(MenuBarDesign::paletteValidates(chip, false));
  EXPECT_FALSE(MenuBarDesign::paletteValidates(entry, true));
  EXPECT_FALSE(MenuBarDesign::paletteValidates(std::nullopt, true));
}

TEST(MenuBarDesignTest, RefusalNamesTheDraggedItem) {
  const MenuBarDrag project{MenuBarItem::project, std::nullopt};
  EXPECT_EQ(MenuBarDesign::refusal(MenuBarHover::refuse(), project, false),
            "Project shows only while a timer runs");
  EXPECT_EQ(MenuBarDesign::refusal(MenuBarHover::refuse(), MenuBarDrag{MenuBarItem::todayMoney, true}, true),
            "Today\u2019s Profit shows only while a timer runs");
  EXPECT_FALSE(MenuBarDesign::refusal(MenuBarHover::refuse(), std::nullopt, false));
  EXPECT_FALSE(MenuBarDesign::refusal(MenuBarHover::insert(0), project, false));
  EXPECT_FALSE(MenuBarDesign::refusal(std::nullopt, project, false));
}

TEST(MenuBarDesignTest, Edits) {
  using I = MenuBarItem;
  const MenuBarLayout start({I::project, I::elapsed, I::todayTime}, {I::todayTime});
  const struct {
    const char* name;
    MenuBarLayout result;
    MenuBarLayout expected;
  } cases[] = {
      {"copy from the running strip to the idle one",
       MenuBarDesign::placed(start, {I::todayTime, true}, 0, false), start},
      {"copy of money to the idle strip", MenuBarDesign::placed(start, {I::todayMoney, true}, 0, false),
       MenuBarLayout({I::project, I::elapsed, I::todayTime}, {I::todayMoney, I::todayTime})},
      {"palette item already present moves",
       MenuBarDesign::placed(start, {I::todayTime, std::nullopt}, 0, true),
       MenuBarLayout({I::todayTime, I::project, I::elapsed}, {I::todayTime})},
      {"chip dropped just after itself", MenuBarDesign::placed(start, {I::project, true}, 1, true), start},
      {"timer item refused by the idle list",
       MenuBarDesign::placed(start, {I::project, std::nullopt}, 0, false), start},
      {"move right", MenuBarDesign::moved(start, I::project, 1, true),
       MenuBarLayout({I::elapsed, I::project, I::todayTime}, {I::todayTime})},
      {"move left of the first", MenuBarDesign::moved(start, I::project, -1, true), start},
      {"remove from its own list only", MenuBarDesign::removed(start, I::todayTime, true),
       MenuBarLayout({I::project, I::elapsed}, {I::todayTime})},
      {"add appends", MenuBarDesign::added(start, I::client, true),
       MenuBarLayout({I::project, I::elapsed, I::todayTime, I::client}, {I::todayTime})},
      {"add of a present item moves it to the end", MenuBarDesign::added(start, I::project, true),
       MenuBarLayout({I::elapsed, I::todayTime, I::project}, {I::todayTime})},
      {"add of a timer item to idle", MenuBarDesign::added(start, I::note, false), start},
      {"palette drop removes from the source list",
       MenuBarDesign::paletteRemoved(start, {I::todayTime, false}),
       MenuBarLayout({I::project, I::elapsed, I::todayTime}, {})},
      {"palette drop of a palette drag", MenuBarDesign::paletteRemoved(start, {I::todayTime, std::nullopt}),
       start},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tallyvane
