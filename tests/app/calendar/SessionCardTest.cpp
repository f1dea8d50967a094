#include "app/calendar/SessionCard.h"

#include <gtest/gtest.h>

#include <QImage>

#include "CalendarViewFixture.h"
#include "app/calendar/SessionCardStyle.h"
#include "app/calendar/TimelineCanvas.h"
#include "app/style/ActivityPalette.h"

namespace tallyvane {
namespace {

using testing::berlin;
using testing::dayData;
using testing::local;
using testing::plain;
using Scheme = ActivityAppearance::ColorScheme;

TEST(SessionCardStyleTest, ShadesFollowSchemeHoverAndSelection) {
  const struct {
    bool selected, hovered;
    Scheme scheme;
    double shade;
  } cases[] = {
      {false, false, Scheme::light, 0.08}, {false, false, Scheme::dark, 0.16},
      {false, true, Scheme::light, 0.14},  {false, true, Scheme::dark, 0.14},
      {true, false, Scheme::light, 0.18},  {true, true, Scheme::dark, 0.18},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SessionCardStyle::shade(c.selected, c.hovered, c.scheme), c.shade);
  }
}

TEST(SessionCardStyleTest, LabelsLeaveOutWhatIsMissing) {
  const CalendarText text(berlin(), "en_US");
  const Date nine = local(berlin(), 2026, 3, 17, 9, 5);
  const testing::DayData data = dayData({{1, nine, 1500, "Plan the sprint", "unknown", "Notes"}});
  const ActivityDay day(calendarDayInterval(berlin(), nine), data.episodes, data.observations, {});
  ActivityDay::Block block = day.blocks().at(0);

  EXPECT_EQ(plain(SessionCardStyle::cardLabel(block, text)),
            "Plan the sprint, Other activity, 9:05 – 9:30 AM, 25 min, in Notes");
  block.apps = {{"Editor", std::nullopt, 1},
                {"Mail", std::nullopt, 1},
                {"Chat", std::nullopt, 1},
                {"Browser", std::nullopt, 1},
                {"Terminal", std::nullopt, 1}};
  EXPECT_EQ(SessionCardStyle::appNames(block), "Editor, Mail, Chat");
  block.apps.clear();
  block.title.clear();
  block.category = "deep work";
  EXPECT_EQ(plain(SessionCardStyle::cardLabel(block, text)), "Deep Work, 9:05 – 9:30 AM, 25 min");
  EXPECT_EQ(SessionCardStyle::categoryLabel("development"), "Development");
  EXPECT_EQ(plain(SessionCardStyle::toolTip(day.blocks().at(0), text)), "Plan the sprint · 9:05 – 9:30 AM");
}

TEST(SessionCardStyleTest, SummarizingFramesTurnCycleAndShimmer) {
  const struct {
    double t;
    double angle;
    int phrase;
    double highlight;
  } cases[] = {
      {0, 0, 0, -0.3}, {1, 90, 0, 0.5}, {1.6, 144, 1, 0.98}, {3.3, 297, 2, 0.74}, {4.9, 81, 0, 0.42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    const SessionCardStyle::SummarizingFrame frame = SessionCardStyle::summarizingFrame(c.t, false);
    EXPECT_NEAR(frame.ringAngle, c.angle, 1e-9);
    EXPECT_EQ(frame.phrase, c.phrase);
    EXPECT_NEAR(frame.highlight, c.highlight, 1e-9);
  }
  const auto stops = SessionCardStyle::summarizingFrame(1, false).shimmerStops;
  EXPECT_NEAR(stops[1], 0.38, 1e-9);
  EXPECT_NEAR(stops[2], 0.5, 1e-9);
  EXPECT_NEAR(stops[3], 0.62, 1e-9);

  const SessionCardStyle::SummarizingFrame still = SessionCardStyle::summarizingFrame(812345.6, true);
  EXPECT_EQ(still.ringAngle, 0);
  EXPECT_EQ(SessionCardStyle::phrases.at(static_cast<std::size_t>(still.phrase)),
            std::string("Summarizing your work"));
  EXPECT_EQ(still.shimmerStops, (std::array<double, 5>{0, 1, 1, 1, 1}));
  EXPECT_EQ(SessionCardStyle::summarizingFrame(std::numeric_limits<double>::infinity(), false), still);
}

class SessionCardTest : public testing::CalendarViewFixture {};

TEST_F(SessionCardTest, ThePlaceholderAnimatesOnlyWhileShownAndMotionIsAllowed) {
  setSessions(busyDay());
  open();
  SessionCard* pending = view->canvas().card(controller->day().blocks().back().id());
  ASSERT_NE(pending, nullptr);
  ASSERT_TRUE(pending->block().isPending);
  EXPECT_EQ(pending->accessibleName(), "Summarizing activity since 2:05\u202FPM");
  EXPECT_TRUE(pending->isAnimating());
  preference.setReduceMotion(true);
  EXPECT_FALSE(pending->isAnimating());
  preference.setReduceMotion(false);
  pending->hide();
  EXPECT_FALSE(pending->isAnimating());
  pending->show();
  EXPECT_TRUE(pending->isAnimating());
  scrollToMorning();
  SessionCard* finished = view->canvas().card(controller->day().blocks().front().id());
  EXPECT_FALSE(finished->isAnimating());
}

TEST_F(SessionCardTest, ACardDrawsTheSameRowAtEveryHeight) {
  setSessions(busyDay());
  open();
  scrollToMorning();
  SessionCard* card = view->canvas().card(controller->day().blocks().at(1).id());
  ASSERT_NE(card, nullptr);
  for (int height : {32, 300}) {
    card->resize(400, height);
    const QRectF stack = card->appStackRect();
    EXPECT_NEAR(stack.center().y(), height / 2.0, 0.5);
    const QImage image = card->grab().toImage();
    EXPECT_EQ(image.pixelColor(1, height / 2).rgb(), ActivityPalette::color("development").rgb())
        << "the accent bar";
  }
}

// A card keeps its texts as measured for its width: given another block, another width or both, it
// paints what a new card of that block and width paints.
TEST_F(SessionCardTest, ACardGivenAnotherBlockOrWidthPaintsAsANewCardWould) {
  setSessions(busyDay());
  preference.setReduceMotion(true);
  open();
  const std::vector<ActivityDay::Block>& blocks = controller->day().blocks();
  ASSERT_TRUE(blocks.back().isPending);
  SessionCard::Shared shared;
  const auto painted = [&](const ActivityDay::Block& block, int width, SessionCard* card) {
    card->setBlock(block);
    card->resize(width, 40);
    return card->grab().toImage();
  };
  const struct {
    std::size_t from, to;
    int fromWidth, toWidth;
  } cases[] = {
      {1, 1, 480, 260},                                  // narrower: the title is cut again
      {1, 3, 480, 480},                                  // another title and category at one width
      {2, 4, 300, 520},                                  // both
      {blocks.size() - 1, blocks.size() - 1, 480, 200},  // the placeholder's phrase, narrower
      {blocks.size() - 1, 0, 400, 400},                  // the placeholder becomes a finished card
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " at " << c.toWidth);
    SessionCard kept(*controller, preference, {}, shared, view.get());
    painted(blocks.at(c.from), c.fromWidth, &kept);
    const QImage again = painted(blocks.at(c.to), c.toWidth, &kept);
    SessionCard fresh(*controller, preference, {}, shared, view.get());
    EXPECT_EQ(again, painted(blocks.at(c.to), c.toWidth, &fresh));
  }
}

}  // namespace
}  // namespace tallyvane
