#include "app/calendar/ActivityCalendarView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "CalendarViewFixture.h"
#include "app/calendar/ActivityInspector.h"
#include "app/calendar/CalendarZoomControls.h"
#include "app/calendar/InspectorHost.h"
#include "app/calendar/TimelineCanvas.h"
#include "app/style/PlainText.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using testing::berlin;
using testing::local;

class ActivityCalendarViewTest : public testing::CalendarViewFixture {
 protected:
  int scroll() const { return view->scrollArea().verticalScrollBar()->value(); }
  QWidget* viewport() const { return view->scrollArea().viewport(); }

  // A wheel event at the middle of the timeline's visible area.
  bool wheel(QWidget* target, QPoint angle, QPoint pixels, Qt::KeyboardModifiers modifiers) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(target, &event);
    executor.runUntilIdle();
    return event.isAccepted();
  }

  // As in the application: the calendar inside a window that is hidden when closed, never deleted;
  // the window shown and the executor run.
  ActivityCalendarView* showInWindow(QWidget& window) {
    auto* calendar = new ActivityCalendarView(
        *controller, preference,
        [this](const std::optional<std::string>& identity) { return icons.icon(identity); }, &window);
    calendar->resize(900, 700);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    executor.runUntilIdle();
    return calendar;
  }
};

TEST_F(ActivityCalendarViewTest, ScrollsToTheDaysStartOnlyWhenTheDayChanges) {
  setSessions({{1, local(berlin(), 2026, 3, 17, 8), 600, "Plan"}});
  open();
  EXPECT_EQ(scroll(), 12 + 14 * 320) << "today at 15:00: the 14:00 row at the top";

  view->scrollArea().verticalScrollBar()->setValue(100);
  setSessions({{1, local(berlin(), 2026, 3, 17, 8), 900, "Plan"},
               {2, local(berlin(), 2026, 3, 17, 6), 600, "Early"}});
  EXPECT_EQ(scroll(), 100) << "new data for the same day keeps the position";

  controller->showDay(local(berlin(), 2026, 3, 16, 12));
  executor.runUntilIdle();
  EXPECT_EQ(scroll(), 12 + pixel(7.75 * 320)) << "another day without sessions: 07:45";
}

TEST_F(ActivityCalendarViewTest, TheEmptyStateNamesTodayAndLetsClicksThrough) {
  open();
  auto* text = view->emptyState().findChild<QLabel*>();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(view->emptyState().isVisible());
  EXPECT_EQ(text->text(), "Your day fills in as you work.");
  const QPoint middle = view->emptyState().geometry().center();
  EXPECT_EQ(viewport()->childAt(middle), &view->canvas()) << "the card takes no mouse events";
  EXPECT_GE(view->emptyState().x(), 218);

  controller->showDay(local(berlin(), 2026, 3, 10, 12));
  executor.runUntilIdle();
  EXPECT_EQ(text->text(), "No activity on this day.");
  setSessions({{1, local(berlin(), 2026, 3, 10, 9), 600, "Plan"}});
  EXPECT_FALSE(view->emptyState().isVisible());
}

TEST_F(ActivityCalendarViewTest, CardsSelectOnClickAndEscapeClosesTheInspector) {
  setSessions(busyDay());
  open();
  scrollToMorning();
  const Uuid first = controller->day().blocks().at(0).id();
  SessionCard* card = view->canvas().card(first);
  ASSERT_NE(card, nullptr);
  QTest::mouseClick(card, Qt::LeftButton);
  EXPECT_EQ(controller->lane().selectedID, first);
  EXPECT_TRUE(view->inspectorHost().isOpen());
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(card);
  ASSERT_NE(accessible, nullptr);
  EXPECT_TRUE(accessible->state().selected);

  QTest::keyClick(card, Qt::Key_Escape);
  EXPECT_FALSE(controller->lane().selectedID);
  EXPECT_FALSE(view->inspectorHost().isOpen());
  EXPECT_FALSE(accessible->state().selected);

  QTest::mouseClick(card, Qt::LeftButton);
  QTest::mouseClick(card, Qt::LeftButton);
  EXPECT_FALSE(controller->lane().selectedID) << "a click on the selected card deselects it";

  controller->change([](CalendarState& state) { state.lane.mutationInProgress = true; });
  QTest::mouseClick(card, Qt::LeftButton);
  EXPECT_FALSE(controller->lane().selectedID) << "clicks wait for the mutation";
}

TEST_F(ActivityCalendarViewTest, OnlySessionsInOrNearTheViewHaveCards) {
  setSessions(busyDay());
  open();
  TimelineCanvas& canvas = view->canvas();
  QScrollBar* bar = view->scrollArea().verticalScrollBar();
  const std::vector<ActivityDay::Block>& blocks = controller->day().blocks();
  const auto top = [](double hours) { return pixel(12 + hours * 320); };
  const struct {
    int scroll;
    std::vector<std::size_t> cards;  // the blocks that have one
    bool animating;                  // the summarising 14:05 block is in view
  } cases[] = {
      {0, {}, false},
      {top(7.5), {0, 1, 2}, false},
      {top(11), {2, 3, 4, 5}, false},
      {top(13), {3, 4, 5}, true},
      {top(7.5), {0, 1, 2}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scroll);
    QPointer<SessionCard> earlier = canvas.card(blocks.at(0).id());
    bar->setValue(c.scroll);
    ASSERT_EQ(canvas.visibleBand().top(), c.scroll);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      SessionCard* card = canvas.card(blocks[i].id());
      const bool wanted = std::count(c.cards.begin(), c.cards.end(), i) > 0;
      EXPECT_EQ(card != nullptr, wanted) << i;
      if (card != nullptr) {
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->block().id(), blocks[i].id());
        EXPECT_EQ(card->geometry().top(), pixel(canvas.geometry().canvasY(blocks[i].session.start())));
      }
    }
    EXPECT_EQ(canvas.isAnimating(), c.animating) << "one clock, only while a placeholder is in view";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (canvas.card(blocks.at(0).id()) == nullptr) {
      EXPECT_TRUE(earlier.isNull()) << "a card out of view is deleted";
    }
  }
  preference.setReduceMotion(true);
  bar->setValue(top(13));
  EXPECT_FALSE(canvas.isAnimating());
  preference.setReduceMotion(false);
  EXPECT_TRUE(canvas.isAnimating());
}

TEST_F(ActivityCalendarViewTest, HoverLeavesOnlyClearTheirOwnCard) {
  setSessions(busyDay());
  open();
  scrollToMorning();
  SessionCard* a = view->canvas().card(controller->day().blocks().at(0).id());
  SessionCard* b = view->canvas().card(controller->day().blocks().at(1).id());
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(a, &enter);
  QApplication::sendEvent(b, &enter);
  QApplication::sendEvent(a, &leave);
  EXPECT_EQ(controller->state().hoveredID, b->block().id());
  EXPECT_TRUE(b->isHoveredCard());
  QApplication::sendEvent(b, &leave);
  EXPECT_FALSE(controller->state().hoveredID);
}

TEST_F(ActivityCalendarViewTest, WheelZoomNeedsCtrlOrAltOverTheTimeline) {
  open();
  view->scrollArea().verticalScrollBar()->setValue(1000);
  EXPECT_FALSE(wheel(viewport(), QPoint(0, 120), QPoint(), Qt::NoModifier) &&
               controller->state().pointsPerHour != 320);
  EXPECT_EQ(controller->state().pointsPerHour, 320);

  EXPECT_TRUE(wheel(viewport(), QPoint(0, 0), QPoint(0, 10), Qt::ControlModifier));
  EXPECT_EQ(controller->state().pointsPerHour, 355);
  wheel(viewport(), QPoint(-120, 0), QPoint(), Qt::AltModifier);
  EXPECT_EQ(controller->state().pointsPerHour, 327);
  wheel(viewport(), QPoint(120, 0), QPoint(), Qt::ControlModifier);
  EXPECT_EQ(controller->state().pointsPerHour, 327) << "Ctrl with a horizontal scroll passes through";

  QWidget other;
  other.resize(200, 200);
  wheel(&other, QPoint(0, 120), QPoint(), Qt::ControlModifier);
  wheel(&view->zoomControls(), QPoint(0, 120), QPoint(), Qt::ControlModifier);
  EXPECT_EQ(controller->state().pointsPerHour, 327) << "outside the timeline nothing zooms";
}

TEST_F(ActivityCalendarViewTest, ZoomKeepsTheMiddleOfTheTimelineInPlace) {
  open();
  view->scrollArea().verticalScrollBar()->setValue(1000);
  const double middle = viewport()->height() / 2.0;
  view->zoom(80);
  executor.runUntilIdle();
  EXPECT_EQ(scroll(), pixel((1000 + middle) * 400 / 320 - middle));
  view->zoom(-1000);
  EXPECT_EQ(controller->state().pointsPerHour, 160);
}

TEST_F(ActivityCalendarViewTest, ZoomButtonsAndKeysStepWithinTheBounds) {
  open();
  CalendarZoomControls& zoom = view->zoomControls();
  EXPECT_EQ(zoom.percentLabel().text(), "100%");
  EXPECT_EQ(zoom.percentLabel().toolTip(), "Hold Ctrl or Alt and scroll over the calendar to zoom");
  EXPECT_EQ(zoom.zoomInButton().accessibleName(), "Zoom in on calendar");
  QTest::keyClick(view.get(), Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(controller->state().pointsPerHour, 400);
  EXPECT_EQ(zoom.percentLabel().text(), "125%");
  EXPECT_EQ(zoom.percentLabel().accessibleName(), "Calendar zoom 125 percent");
  for (int press = 0; press < 8; ++press) {
    zoom.zoomInButton().click();
  }
  EXPECT_EQ(controller->state().pointsPerHour, 960);
  EXPECT_EQ(zoom.percentLabel().text(), "300%");
  EXPECT_FALSE(zoom.zoomInButton().isEnabled());
  for (int press = 0; press < 20; ++press) {
    QTest::keyClick(view.get(), Qt::Key_Minus, Qt::ControlModifier);
  }
  EXPECT_EQ(controller->state().pointsPerHour, 160);
  EXPECT_EQ(zoom.percentLabel().text(), "50%");
  EXPECT_FALSE(zoom.zoomOutButton().isEnabled());
}

TEST_F(ActivityCalendarViewTest, TheNowMarkerFollowsTheMinuteOnTodayOnly) {
  open();
  QWidget& marker = view->canvas().nowMarker();
  EXPECT_TRUE(marker.isVisible());
  EXPECT_EQ(marker.accessibleName(), "Current time");
  EXPECT_EQ(marker.y(), 12 + 15 * 320 - 4);
  executor.advance(90s);
  EXPECT_EQ(marker.y(), pixel(12 + (15 + 1.0 / 60) * 320 - 4)) << "at the start of the current minute";
  controller->showDay(local(berlin(), 2026, 3, 16, 12));
  executor.runUntilIdle();
  EXPECT_FALSE(marker.isVisible());
}

TEST_F(ActivityCalendarViewTest, TheNowMarkerSitsAtTheStartOfTheMinuteOffTheMinute) {
  executor.advance(40s);
  open();
  QWidget& marker = view->canvas().nowMarker();
  EXPECT_EQ(marker.y(), 12 + 15 * 320 - 4) << "15:00:40 shows 15:00";
  executor.advance(50s);
  EXPECT_EQ(marker.y(), pixel(12 + (15 + 1.0 / 60) * 320 - 4)) << "15:01:30 shows 15:01";
  // Laid out again in the middle of the minute, at another scale.
  ASSERT_TRUE(controller->setPointsPerHour(400));
  executor.runUntilIdle();
  EXPECT_EQ(marker.y(), pixel(12 + (15 + 1.0 / 60) * 400 - 4));
}

TEST_F(ActivityCalendarViewTest, AClosedWindowsCalendarLoadsNothingUntilShownAgain) {
  QWidget window;
  showInWindow(window);
  const std::size_t loads = source.loadCalls.size();
  ASSERT_GE(loads, 1u);
  source.loadCalls.back().held->answer(std::vector<TimerEntry>{});
  executor.runUntilIdle();
  executor.advance(60s);
  ASSERT_EQ(source.loadCalls.size(), loads + 1) << "today reloads every minute while shown";

  window.hide();
  executor.advance(10min);
  EXPECT_EQ(source.loadCalls.size(), loads + 1);

  window.show();
  executor.runUntilIdle();
  EXPECT_EQ(source.loadCalls.size(), loads + 2) << "shown again: loaded at once";
}

// The records of a refresh as the store hands them out: shared, so that a later refresh hands out
// the very records of the sessions it did not change.
struct StoreRecords {
  ObservationList::Elements observations;
  EpisodeList::Elements episodes;

  explicit StoreRecords(const std::vector<testing::SessionSpec>& sessions) {
    const testing::DayData data = testing::dayData(sessions);
    for (const Observation& observation : data.observations) {
      observations.push_back(std::make_shared<const Observation>(observation));
    }
    for (const ActivityEpisode& episode : data.episodes) {
      episodes.push_back(std::make_shared<const ActivityEpisode>(episode));
    }
  }
  // These records with session `index`'s made anew from `session`.
  StoreRecords with(std::size_t index, const testing::SessionSpec& session) const {
    StoreRecords changed = *this;
    const StoreRecords made({session});
    changed.observations.at(index) = made.observations.at(0);
    changed.episodes.at(index) = made.episodes.at(0);
    return changed;
  }
};

TEST_F(ActivityCalendarViewTest, AHiddenCalendarBuildsNoDayAndAShownOneOnlyForWhatItsDayHolds) {
  const struct {
    const char* name;
    void (*leave)(QWidget& window);
    void (*back)(QWidget& window);
  } ways[] = {
      {"closed", [](QWidget& window) { window.hide(); }, [](QWidget& window) { window.show(); }},
      {"minimised", [](QWidget& window) { window.setWindowState(Qt::WindowMinimized); },
       [](QWidget& window) { window.setWindowState(Qt::WindowNoState); }},
  };
  const Date yesterday = local(berlin(), 2026, 3, 16, 9);
  const Date morning = local(berlin(), 2026, 3, 17, 9);
  const auto publish = [this](const StoreRecords& records) {
    source.publish(ObservationList(records.observations), EpisodeList(records.episodes));
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    controller = std::make_unique<CalendarController>(source, CalendarText(berlin(), "en_US"), executor);
    const StoreRecords first({{1, yesterday, 600, "Yesterday"}, {2, morning, 600, "Plan"}});
    publish(first);
    executor.runUntilIdle();
    QWidget window;
    auto* calendar = showInWindow(window);
    ASSERT_EQ(controller->day().blocks().size(), 1u);
    QSignalSpy laidOut(&calendar->canvas(), &TimelineCanvas::laidOut);

    way.leave(window);
    const std::int64_t built = controller->daysBuilt();
    const StoreRecords second = first.with(1, {2, morning, 1200, "Plan"});
    StoreRecords third = second;
    const StoreRecords added({{3, morning + 3600, 600, "Review"}});
    third.observations.push_back(added.observations.at(0));
    third.episodes.push_back(added.episodes.at(0));
    publish(second);
    executor.runUntilIdle();
    publish(third);
    executor.advance(2min);
    EXPECT_EQ(controller->daysBuilt(), built) << "hidden: no day built";
    EXPECT_EQ(laidOut.count(), 0) << "hidden: nothing laid out";

    way.back(window);
    EXPECT_EQ(controller->daysBuilt(), built + 1) << "shown: built once";
    EXPECT_EQ(calendar->canvas().layout().cards.size(), 2u) << "the current data at once";
    EXPECT_EQ(controller->day().blocks().size(), 2u);
    executor.runUntilIdle();
    EXPECT_EQ(controller->daysBuilt(), built + 1);

    const StoreRecords otherDay = third.with(0, {1, yesterday, 900, "Yesterday"});
    publish(otherDay);
    executor.runUntilIdle();
    EXPECT_EQ(controller->daysBuilt(), built + 1) << "another day's change builds nothing";

    const StoreRecords longer = otherDay.with(2, {3, morning + 3600, 900, "Review"});
    publish(longer);
    executor.runUntilIdle();
    EXPECT_EQ(controller->daysBuilt(), built + 2) << "a refresh's two lists build the day once";
    ASSERT_EQ(controller->day().blocks().size(), 2u);
    EXPECT_EQ(controller->day().blocks().back().duration, 900);
  }
}

TEST_F(ActivityCalendarViewTest, TheDeletionAlertIsWindowModalAndClearsItsFlag) {
  setSessions(busyDay());
  open();
  controller->clickCard(controller->day().blocks().at(0).id());
  controller->setConfirmingDeletion(true);
  auto* alert = view->findChild<QMessageBox*>();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
  EXPECT_EQ(alert->text(), "Delete activity?");
  EXPECT_EQ(alert->textFormat(), Qt::PlainText);
  alert->reject();
  EXPECT_FALSE(controller->lane().confirmingDeletion);
}

TEST_F(ActivityCalendarViewTest, OutsideTextIsNeverMarkup) {
  setSessions({{1, local(berlin(), 2026, 3, 17, 9), 900, "<img src=\"file:///etc/passwd\"><b>Bold</b>"}});
  open();
  scrollToMorning();
  SessionCard* card = view->canvas().card(controller->day().blocks().at(0).id());
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(
      card->accessibleName().startsWith("<img src=\"file:///etc/passwd\"><b>Bold</b>, Development, "));
  EXPECT_EQ(PlainText::toolTip("<b>x</b>\nnext"), "<qt>&lt;b&gt;x&lt;/b&gt;<br>next</qt>");
  QLabel label;
  PlainText::setText(label, "<i>title</i>");
  EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST_F(ActivityCalendarViewTest, TheInspectorPaneSlidesInUnlessMotionIsReduced) {
  setSessions(busyDay());
  open();
  controller->clickCard(controller->day().blocks().at(1).id());
  ASSERT_NE(view->activityInspector(), nullptr);
  EXPECT_EQ(view->inspectorHost().content(), view->activityInspector());
  EXPECT_LT(view->inspectorHost().width(), 340) << "it slides in";
  controller->closeInspector();
  preference.setReduceMotion(true);
  controller->clickCard(controller->day().blocks().at(1).id());
  EXPECT_EQ(view->inspectorHost().width(), 340) << "at once when motion is reduced";
  EXPECT_EQ(view->activityInspector()->width(), 340);
}

}  // namespace
}  // namespace tallyvane
