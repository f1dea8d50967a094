#include "app/calendar/CalendarLaneView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>
#include <QWidget>

#include "LaneFixture.h"
#include "app/calendar/CalendarController.h"

namespace tallyvane {
namespace {

using namespace testing;
using Edge = TimerEntryEditBounds::Edge;

// The lane of a calendar over the held source, in UTC, drawn on a bare canvas at 320 pixels an hour,
// the day's start at y = 12.
class CalendarLaneViewTest : public ::testing::Test {
 protected:
  CalendarLaneViewTest() {
    canvas.resize(600, 7800);
    view.setDay(dayOf(0));
    view.setOrigin({72, 12});
  }

  void load(std::vector<TimerEntry> entries) {
    executor.runUntilIdle();
    service.answerLoad(std::move(entries));
    executor.runUntilIdle();
  }
  const CalendarLaneState& state() const { return controller.lane(); }
  void update(const std::function<void(CalendarLaneState&)>& change) {
    controller.change([&change](CalendarState& calendar) { change(calendar.lane); });
  }

  // A real pointer stays where it is on the canvas while the grip under it moves with its block.
  void press(ResizeHandle& handle) {
    pressedAt = handle.mapTo(&canvas, handle.rect().center());
    QTest::mousePress(&handle, Qt::LeftButton, {}, handle.rect().center());
  }
  void moveTo(ResizeHandle& handle, int pixels) {
    const QPoint local = handle.mapFrom(&canvas, pressedAt + QPoint(0, pixels));
    QMouseEvent move(QEvent::MouseMove, QPointF(local), handle.mapToGlobal(QPointF(local)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&handle, &move);
  }
  void release(ResizeHandle& handle, int pixels) {
    QTest::mouseRelease(&handle, Qt::LeftButton, {}, handle.mapFrom(&canvas, pressedAt + QPoint(0, pixels)));
  }
  void drag(ResizeHandle& handle, const std::vector<int>& travel) {
    press(handle);
    for (int pixels : travel) {
      moveTo(handle, pixels);
    }
    release(handle, travel.back());
  }

  rt::ManualExecutor executor;
  HeldCalendarSource service;
  CalendarController controller{service, CalendarText(Calendar::utc(), "en_US"), executor};
  QPoint pressedAt;
  QWidget canvas;
  CalendarLaneView view{canvas, controller, plainFormats()};
  const TimerEntry morning = completed("A", at(8), at(8.5));
  const TimerEntry later = completed("B", at(10), at(11));
};

TEST_F(CalendarLaneViewTest, BlocksSitOnTheLaneAndClicksSelectAndDeselect) {
  load({morning, running("R", at(8.75))});
  TimerBlock* block = view.block("A");
  ASSERT_TRUE(block);
  EXPECT_EQ(block->geometry(), QRect(72, 12 + 2560, 136, 160));
  EXPECT_TRUE(block->handle(Edge::start).isVisibleTo(&canvas));
  TimerBlock* runs = view.block("R");
  ASSERT_TRUE(runs);
  EXPECT_EQ(runs->height(), 80);  // 08:45 until now, 09:00
  EXPECT_FALSE(runs->handle(Edge::start).isVisibleTo(&canvas) ||
               runs->handle(Edge::end).isVisibleTo(&canvas));
  EXPECT_EQ(block->accessibleName(), QStringLiteral("Timer, Website, Acme, 08:00-08:30, 30 min"));

  QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
  EXPECT_EQ(state().selectedTimerID, "A");
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(block)->state().selected);
  QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
  EXPECT_FALSE(state().selectedTimerID);

  // The running entry grows at the minute.
  executor.advance(std::chrono::minutes(1));
  EXPECT_EQ(runs->height(), 85);
}

TEST_F(CalendarLaneViewTest, LaterEntriesLieAboveEarlierOnesThroughEveryChange) {
  const TimerEntry overlapping = completed("C", at(8.25), at(9));
  // The blocks of `ids` from bottom to top, as the canvas stacks its children.
  const auto stacking = [&] {
    std::vector<std::string> ids;
    for (const QObject* child : canvas.children()) {
      for (const char* id : {"A", "B", "C"}) {
        if (child == view.block(id) && view.block(id)->isVisibleTo(&canvas)) {
          ids.emplace_back(id);
        }
      }
    }
    return ids;
  };
  load({morning, overlapping});
  EXPECT_EQ(stacking(), (std::vector<std::string>{"A", "C"}));
  update([&](CalendarLaneState& state) { state.selectTimer(morning); });
  EXPECT_EQ(stacking(), (std::vector<std::string>{"A", "C"})) << "a selection stacks nothing";
  update([&](CalendarLaneState& state) { state.applyTimers({overlapping, morning, later}); });
  EXPECT_EQ(stacking(), (std::vector<std::string>{"C", "A", "B"}));
  update([&](CalendarLaneState& state) { state.applyTimers({morning, overlapping}); });
  EXPECT_EQ(stacking(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(CalendarLaneViewTest, GripsDragOnlyPastThreePixelsAndSaveOnRelease) {
  load({morning, later});
  ResizeHandle& end = view.block("A")->handle(Edge::end);
  drag(end, {1, 2, -2});
  executor.runUntilIdle();
  EXPECT_FALSE(state().selectedTimerID);
  EXPECT_TRUE(service.saves.empty());

  // 80 pixels are 15 minutes; the block follows while the drag runs.
  press(end);
  for (int pixels : {10, 40, 80}) {
    moveTo(end, pixels);
  }
  EXPECT_EQ(view.block("A")->height(), 240);
  EXPECT_TRUE(state().busy());
  release(end, 80);
  executor.runUntilIdle();
  EXPECT_EQ(service.saves, std::vector{(TimerEntryInterval{at(8), at(8.75)})});
  EXPECT_TRUE(state().mutationInProgress);
  // While the save runs the grips take no presses.
  EXPECT_TRUE(end.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(CalendarLaneViewTest, EscapeMidDragThenReleaseSavesNothingAndTheNextDragWorks) {
  load({morning});
  ResizeHandle& start = view.block("A")->handle(Edge::start);
  press(start);
  moveTo(start, -20);
  moveTo(start, -80);
  EXPECT_EQ(state().timerDraft, (TimerEntryInterval{at(7.75), at(8.5)}));
  EXPECT_EQ(view.block("A")->geometry().top(), 12 + 2480);
  update([](CalendarLaneState& s) { s.closeInspector(); });
  EXPECT_EQ(view.block("A")->geometry().top(), 12 + 2560);
  moveTo(start, -100);
  release(start, -100);
  executor.runUntilIdle();
  EXPECT_TRUE(service.saves.empty());
  EXPECT_EQ(state().timerDraft, morning.interval());
  EXPECT_FALSE(state().busy());

  drag(start, {-40, -80});
  executor.runUntilIdle();
  EXPECT_EQ(service.saves, std::vector{(TimerEntryInterval{at(7.75), at(8.5)})});
}

TEST_F(CalendarLaneViewTest, TheGripsAccessibleActionsMoveAMinuteAndSave) {
  load({morning});
  ResizeHandle& end = view.block("A")->handle(Edge::end);
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&end);
  ASSERT_TRUE(element && element->actionInterface());
  element->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
  executor.runUntilIdle();
  EXPECT_EQ(service.saves, std::vector{(TimerEntryInterval{at(8), at(8.5) - 60})});
}

}  // namespace
}  // namespace tallyvane
