// A drag of a time entry's edge whose mouse grab the desktop takes away without a release: the
// drag must end as Escape ends it, or the lane would stay busy and ignore every click after it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <QWidget>

#include <functional>

#include "LaneFixture.h"
#include "app/calendar/CalendarController.h"
#include "app/calendar/CalendarLaneView.h"

namespace tallyvane {
namespace {

using namespace testing;
using Edge = TimerEntryEditBounds::Edge;

constexpr int waitMs = 10000;

void xdotool(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("xdotool"), arguments);
  ASSERT_TRUE(process.waitForFinished(waitMs)) << arguments.join(' ').toStdString();
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

void pointerTo(QPoint global) {
  xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

void showActive(QWidget& window) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, waitMs));
  // The window manager may still move a window it has just mapped again.
  QPoint placed;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QPoint now = window.mapToGlobal(QPoint());
        const bool settled = now == placed;
        placed = now;
        return settled;
      },
      waitMs));
}

struct GrabLoss {
  const char* name;
  std::function<void(QWidget& window, QWidget& other)> loseGrab;
};

TEST(CalendarLaneGrabTest, ADragWhoseGrabIsTakenEndsAndTheLaneActsAgain) {
  const GrabLoss losses[] = {
      {"the window is hidden", [](QWidget& window, QWidget&) { window.hide(); }},
      {"another window is activated",
       [](QWidget&, QWidget& other) {
         other.show();
         ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, waitMs));
         xdotool({QStringLiteral("windowactivate"), QString::number(other.winId())});
       }},
  };
  for (const GrabLoss& loss : losses) {
    SCOPED_TRACE(loss.name);
    LaneFixture fixture;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Timer lane"));
    window.resize(420, 600);
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another window"));
    other.resize(200, 200);
    // A calendar over the fixture's held source, showing its Monday.
    CalendarController calendar(fixture.service, CalendarText(Calendar::utc(), "en_US"), fixture.executor);
    CalendarLaneView view(window, calendar, plainFormats());
    view.setDay(dayOf(0));
    view.setOrigin({72, 100 - 2560});  // 08:00 at y = 100
    fixture.executor.runUntilIdle();
    const TimerEntry morning = completed("A", at(8), at(8.5));
    fixture.service.answerLoad(std::vector{morning});
    fixture.executor.runUntilIdle();
    ASSERT_NO_FATAL_FAILURE(showActive(window));

    TimerBlock* block = view.block("A");
    ASSERT_TRUE(block);
    const auto gripNow = [&] {
      return block->handle(Edge::end).mapToGlobal(block->handle(Edge::end).rect().center());
    };
    QPoint grip = gripNow();
    pointerTo(grip);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    pointerTo(grip + QPoint(0, 20));
    pointerTo(grip + QPoint(0, 80));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar.lane().resize.has_value(); }, waitMs));

    loss.loseGrab(window, other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !calendar.lane().busy(); }, waitMs));
    // The release lands on the other window: on the bare root the window manager would open its menu.
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, waitMs));
    pointerTo(other.mapToGlobal(other.rect().center()));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTest::qWait(200);
    fixture.executor.runUntilIdle();
    EXPECT_TRUE(fixture.service.saves.empty());
    EXPECT_EQ(calendar.lane().timerDraft, morning.interval());
    EXPECT_FALSE(calendar.lane().busy());

    // Clicks act again: the entry the drag selected is deselected, then a new drag saves.
    other.hide();
    ASSERT_NO_FATAL_FAILURE(showActive(window));
    grip = gripNow();
    const QPoint middle = block->mapToGlobal(block->rect().center());
    pointerTo(middle);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !calendar.lane().selectedTimerID; }, waitMs));
    pointerTo(grip);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    pointerTo(grip + QPoint(0, 20));
    pointerTo(grip + QPoint(0, 80));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          fixture.executor.runUntilIdle();
          return !fixture.service.saves.empty();
        },
        waitMs));
    EXPECT_EQ(fixture.service.saves, std::vector{(TimerEntryInterval{at(8), at(8.75)})});
  }
}

}  // namespace
}  // namespace tallyvane
