#include "app/calendar/CalendarLaneBinding.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QKeySequence>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "CalendarViewFixture.h"
#include "app/calendar/CalendarLaneView.h"
#include "app/calendar/CalendarSummaryBar.h"
#include "app/calendar/CalendarToolbar.h"
#include "app/calendar/InspectorHost.h"
#include "app/calendar/SessionCard.h"
#include "app/calendar/TimeEntryInspector.h"
#include "app/calendar/TimelineCanvas.h"
#include "app/calendar/TimerBlock.h"
#include "app/style/ApplicationPalette.h"
#include "support/app/PaintCounter.h"
#include "support/app/PlainTextAudit.h"
#include "support/app/TextContrast.h"

namespace tallyvane {
namespace {

using namespace testing;

// The whole calendar with its timer lane, on a Tuesday in Berlin at 15:00.
class CalendarLaneBindingTest : public CalendarViewFixture {
 protected:
  TimerEntry entry(std::string id, Date start, std::optional<Date> end, std::string project) const {
    TimerEntry made;
    made.id = std::move(id);
    made.projectName = std::move(project);
    made.clientName = "Northwind Traders";
    made.color = "#3B82F6";
    made.status = end ? "completed" : "active";
    made.startedAt = start;
    made.endedAt = end;
    return made;
  }
  Date hour(double h) const { return local(berlin(), 2026, 3, 17) + h * 3600; }

  void openWithEntries(std::vector<TimerEntry> entries) {
    open();
    binding = std::make_unique<CalendarLaneBinding>(*view, preference);
    ASSERT_FALSE(source.loadCalls.empty());
    source.loadCalls.back().held->answer(std::move(entries));
    executor.runUntilIdle();
  }

  QMessageBox* alert() const { return view->findChild<QMessageBox*>(); }

  std::unique_ptr<CalendarLaneBinding> binding;
  const TimerEntry review = entry("A", hour(8), hour(8.5), "Roadmap review");
};

// A style that puts icons on dialog buttons, as some desktops' styles do.
class IconsOnDialogButtons final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == QStyle::SH_DialogButtonBox_ButtonsHaveIcons)
      return 1;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
};

// Whatever the desktop's style does with icons on dialog buttons, "Cancel" and "Delete" look alike.
// Projects, clients and notes from outside show as written in the lane, the inspector and the alert.
TEST_F(CalendarLaneBindingTest, TheDeleteAlertsButtonsLookAlikeAndTextFromOutsideShowsAsWritten) {
  const QString style = QApplication::style()->name();
  QApplication::setStyle(new IconsOnDialogButtons);
  QMessageBox probe;
  ASSERT_FALSE(probe.addButton(QMessageBox::Cancel)->icon().isNull())
      << "the style gives standard buttons icons";

  const std::string outside = testing::outsideText;
  TimerEntry strange = entry("S", hour(9), hour(10), outside);
  strange.clientName = outside;
  strange.note = outside;
  openWithEntries({strange});
  EXPECT_EQ(testing::plainTextFaults(*view), std::vector<std::string>{});
  TimerBlock* block = binding->laneView().block("S");
  ASSERT_TRUE(block);
  QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
  executor.runUntilIdle();
  ASSERT_TRUE(binding->inspector());
  EXPECT_EQ(testing::plainTextFaults(*binding->inspector()), std::vector<std::string>{});
  QTest::mouseClick(&binding->inspector()->deleteButton(), Qt::LeftButton);
  executor.runUntilIdle();
  QMessageBox* box = alert();
  ASSERT_TRUE(box);
  EXPECT_EQ(testing::plainTextFaults(*box), std::vector<std::string>{});
  std::vector<std::pair<std::string, bool>> iconless;
  for (QAbstractButton* button : box->buttons())
    iconless.emplace_back(button->text().toStdString(), button->icon().isNull());
  ASSERT_EQ(iconless.size(), 2u);
  EXPECT_EQ(iconless[0].second, iconless[1].second) << iconless[0].first << " and " << iconless[1].first;
  box->close();
  QApplication::setStyle(style);
}

TEST_F(CalendarLaneBindingTest, AnEntryClickedOpensItsInspectorWhoseSaveAndDeleteReachTheSource) {
  openWithEntries({review, entry("R", hour(14.5), std::nullopt, "Support inbox")});
  TimerBlock* block = binding->laneView().block("A");
  ASSERT_TRUE(block);
  EXPECT_EQ(block->parentWidget(), &view->canvas().laneLayer());
  EXPECT_EQ(block->geometry(), QRect(0, 12 + 2560, 136, 160));

  QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
  executor.runUntilIdle();
  TimeEntryInspector* inspector = binding->inspector();
  ASSERT_TRUE(inspector);
  EXPECT_EQ(view->inspectorHost().content(), inspector);

  const QDateTime later = inspector->endPicker().dateTime().addSecs(15 * 60);
  inspector->endPicker().setDateTime(later);
  executor.runUntilIdle();
  EXPECT_EQ(controller->lane().timerDraft, (TimerEntryInterval{hour(8), hour(8.75)}));
  ASSERT_TRUE(inspector->saveButton().isEnabled());
  QTest::mouseClick(&inspector->saveButton(), Qt::LeftButton);
  executor.runUntilIdle();
  ASSERT_EQ(source.saveCalls.size(), 1u);
  EXPECT_EQ(source.saveCalls[0].interval, (TimerEntryInterval{hour(8), hour(8.75)}));
  EXPECT_FALSE(inspector->deleteButton().isEnabled());
  source.saveCalls[0].held->answer(review.replacingInterval({hour(8), hour(8.75)}));
  executor.runUntilIdle();
  EXPECT_EQ(block->height(), 240);

  QTest::mouseClick(&inspector->deleteButton(), Qt::LeftButton);
  executor.runUntilIdle();
  QMessageBox* box = alert();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), QStringLiteral("Delete time entry?"));
  EXPECT_TRUE(box->informativeText().startsWith(QStringLiteral("Roadmap review \u00B7 Northwind Traders\n")));
  QAbstractButton* remove = nullptr;
  for (QAbstractButton* button : box->buttons()) {
    if (box->buttonRole(button) == QMessageBox::DestructiveRole) {
      remove = button;
    }
  }
  ASSERT_TRUE(remove);
  EXPECT_EQ(remove->text(), QStringLiteral("Delete"));
  remove->click();
  executor.runUntilIdle();
  ASSERT_EQ(source.deleteTimerCalls.size(), 1u);
  EXPECT_EQ(source.deleteTimerCalls[0].entry.id, "A");
  source.deleteTimerCalls[0].held->answer(true);
  executor.runUntilIdle();
  EXPECT_FALSE(controller->lane().selectedTimerID);
  EXPECT_FALSE(binding->laneView().block("A"));
}

// Selecting another activity changes nothing the lane shows: its blocks keep what they painted.
// Hovering one of them repaints that one.
TEST_F(CalendarLaneBindingTest, AnActivitySelectionLeavesTheTimeEntriesAsPainted) {
  setSessions(busyDay());
  // The inspector pane opens at once, so the timeline keeps its width from the first selection on.
  preference.setReduceMotion(true);
  const TimerEntry planning = entry("B", hour(14), hour(14.5), "Sprint planning");
  openWithEntries({planning, entry("C", hour(14.5), hour(15), "Support")});
  const std::vector<ActivityDay::Block>& blocks = controller->day().blocks();
  controller->clickCard(blocks.at(blocks.size() - 2).id());
  executor.runUntilIdle();
  QApplication::processEvents();
  const QList<TimerBlock*> tiles = view->canvas().laneLayer().findChildren<TimerBlock*>();
  ASSERT_EQ(tiles.size(), 2);
  std::vector<std::unique_ptr<PaintCounter>> paints;
  for (TimerBlock* tile : tiles) {
    ASSERT_TRUE(tile->isVisible());
    paints.push_back(std::make_unique<PaintCounter>());
    tile->installEventFilter(paints.back().get());
  }

  controller->clickCard(blocks.back().id());
  executor.runUntilIdle();
  QApplication::processEvents();
  for (const auto& counter : paints) {
    EXPECT_EQ(counter->count, 0);
  }

  controller->hoverTimer("B", true);
  QApplication::processEvents();
  const auto hovered =
      std::find_if(tiles.begin(), tiles.end(), [](TimerBlock* tile) { return tile->look().shown.id == "B"; });
  ASSERT_NE(hovered, tiles.end());
  EXPECT_TRUE((*hovered)->look().hovered);
  EXPECT_GT(paints.at(static_cast<std::size_t>(hovered - tiles.begin()))->count, 0);
}

TEST_F(CalendarLaneBindingTest, TheActivityAlertSaysThisComputerAndDeletesTheSession) {
  setSessions(busyDay());
  openWithEntries({});
  const ActivityDay& day = controller->day();
  ASSERT_FALSE(day.blocks().empty());
  const Uuid id = day.blocks().front().session.id();
  controller->clickCard(id);
  controller->setConfirmingDeletion(true);
  executor.runUntilIdle();
  QMessageBox* box = alert();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), QStringLiteral("Delete activity?"));
  EXPECT_TRUE(box->informativeText().endsWith(
      QStringLiteral("\nThis also deletes the activity from Tallyvane when this computer next syncs.")));
  for (QAbstractButton* button : box->buttons()) {
    if (box->buttonRole(button) == QMessageBox::DestructiveRole) {
      button->click();
    }
  }
  executor.runUntilIdle();
  ASSERT_EQ(source.deleteActivityCalls.size(), 1u);
  EXPECT_EQ(source.deleteActivityCalls[0].session.id(), id);
}

// A time entry's block and an activity's card reached by the keyboard show the focus in either
// scheme, and Return opens one as Space does.
TEST_F(CalendarLaneBindingTest, AFocusedBlockOrCardShowsItAndReturnOrSpaceOpensIt) {
  preference.setReduceMotion(true);
  setSessions(busyDay());
  openWithEntries({review});
  scrollToMorning();
  QApplication::processEvents();
  const Uuid first = controller->day().blocks().front().id();
  const struct {
    const char* name;
    std::function<QAbstractButton*()> find;
    std::function<bool()> opened;
  } shown[] = {
      {"time entry", [&]() -> QAbstractButton* { return binding->laneView().block("A"); },
       [&] { return controller->lane().selectedTimerID == std::optional<std::string>("A"); }},
      {"activity", [&]() -> QAbstractButton* { return view->canvas().card(first); },
       [&] { return controller->lane().selectedID == std::optional<Uuid>(first); }},
  };
  const QColor accent = ActivityAppearance::accent();
  const auto nearAccent = [&](QColor color) {
    return std::abs(color.red() - accent.red()) + std::abs(color.green() - accent.green()) +
               std::abs(color.blue() - accent.blue()) <
           40;
  };
  for (const auto scheme : {ActivityAppearance::ColorScheme::light, ActivityAppearance::ColorScheme::dark}) {
    preference.setColorScheme(scheme);
    for (const auto& each : shown) {
      for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(std::string(each.name) +
                     (scheme == ActivityAppearance::ColorScheme::dark ? " dark " : " light ") +
                     QKeySequence(key).toString().toStdString());
        controller->change([](CalendarState& state) { state.lane.resetSelection(); });
        executor.runUntilIdle();
        QApplication::processEvents();
        QAbstractButton* button = each.find();
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible());
        button->clearFocus();
        const QImage plain = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << "Tab never reaches it";
        ASSERT_TRUE(button->hasFocus());
        const QImage focused = button->grab().toImage();
        const QPoint top(focused.width() / 2, 1);
        EXPECT_TRUE(nearAccent(focused.pixelColor(top)))
            << "no focus ring: " << qPrintable(focused.pixelColor(top).name());
        EXPECT_FALSE(nearAccent(plain.pixelColor(top))) << "a ring without the focus";
        EXPECT_FALSE(each.opened());
        QTest::keyClick(QApplication::focusWidget(), key);
        executor.runUntilIdle();
        EXPECT_TRUE(each.opened());
      }
    }
  }
}

// Both deletion alerts open with the focus on "Cancel": Return, like Escape, cancels and deletes
// nothing. Only "Delete" itself deletes.
TEST_F(CalendarLaneBindingTest, ReturnAndEscapeInADeletionAlertCancelIt) {
  setSessions(busyDay());
  openWithEntries({review});
  const Uuid session = controller->day().blocks().front().session.id();
  const struct {
    const char* key;
    Qt::Key code;
  } keys[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape}};
  const struct {
    QString title;
    std::function<void()> ask;
  } alerts[] = {
      {QStringLiteral("Delete time entry?"),
       [&] {
         controller->change([&](CalendarState& state) { state.lane.selectTimer(review); });
         executor.runUntilIdle();
         QTest::mouseClick(&binding->inspector()->deleteButton(), Qt::LeftButton);
       }},
      {QStringLiteral("Delete activity?"),
       [&] {
         controller->clickCard(session);
         controller->setConfirmingDeletion(true);
       }},
  };
  for (const auto& shown : alerts) {
    for (const auto& key : keys) {
      SCOPED_TRACE(shown.title.toStdString() + " and " + key.key);
      controller->change([](CalendarState& state) { state.lane.resetSelection(); });
      executor.runUntilIdle();
      shown.ask();
      executor.runUntilIdle();
      QMessageBox* box = alert();
      ASSERT_TRUE(box);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
      EXPECT_EQ(box->text(), shown.title);
      QWidget* focused = box->focusWidget();
      ASSERT_TRUE(focused);
      EXPECT_EQ(box->buttonRole(qobject_cast<QAbstractButton*>(focused)), QMessageBox::RejectRole)
          << focused->metaObject()->className() << " " << qPrintable(focused->property("text").toString());
      QTest::keyClick(focused, key.code);
      executor.runUntilIdle();
      EXPECT_FALSE(controller->lane().confirmingDeletion);
      EXPECT_TRUE(source.deleteTimerCalls.empty());
      EXPECT_TRUE(source.deleteActivityCalls.empty());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_FALSE(alert()) << "the alert stayed";
    }
  }
}

// In either scheme the desktop wishes, over the toolkit's own light palette, every text of the
// calendar, both inspectors, the month picker and the deletion alert stays readable.
TEST_F(CalendarLaneBindingTest, EveryTextIsReadableInBothSchemes) {
  // The inspector's pane in its place, not half way through its slide.
  preference.setReduceMotion(true);
  for (const auto scheme : {ActivityAppearance::ColorScheme::light, ActivityAppearance::ColorScheme::dark}) {
    const QString name =
        scheme == ActivityAppearance::ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
    preference.setColorScheme(scheme);
    const ApplicationPalette palette(preference);
    setSessions(busyDay());
    openWithEntries({review, entry("R", hour(14.5), std::nullopt, "Support inbox")});
    scrollToMorning();
    controller->clickCard(controller->day().blocks().at(1).id());
    executor.runUntilIdle();
    expectReadable(*view, name + QStringLiteral(" calendar and activity inspector"));
    expectWhole(*view, name + QStringLiteral(" calendar and activity inspector"),
                {&view->summaryBar().chipsArea()});

    QTest::mouseClick(&view->toolbar().dateButton(), Qt::LeftButton);
    ASSERT_TRUE(view->toolbar().monthPicker());
    expectReadable(*view->toolbar().monthPicker(), name + QStringLiteral(" month picker"));
    expectWhole(*view->toolbar().monthPicker(), name + QStringLiteral(" month picker"));
    view->toolbar().monthPicker()->dismiss();
    executor.runUntilIdle();

    TimerBlock* block = binding->laneView().block("A");
    ASSERT_TRUE(block);
    QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
    executor.runUntilIdle();
    ASSERT_TRUE(binding->inspector());
    expectReadable(*view, name + QStringLiteral(" time-entry inspector"));
    expectWhole(*view, name + QStringLiteral(" time-entry inspector"), {&view->summaryBar().chipsArea()});

    QTest::mouseClick(&binding->inspector()->deleteButton(), Qt::LeftButton);
    executor.runUntilIdle();
    ASSERT_TRUE(alert());
    alert()->show();
    expectReadable(*alert(), name + QStringLiteral(" deletion alert"));
    expectWhole(*alert(), name + QStringLiteral(" deletion alert"));
    alert()->reject();
    executor.runUntilIdle();
    binding.reset();
    view.reset();
  }
}

TEST_F(CalendarLaneBindingTest, Screenshots) {
  const QString folder = qEnvironmentVariable("TALLYVANE_SCREENSHOTS");
  if (folder.isEmpty()) {
    GTEST_SKIP() << "set TALLYVANE_SCREENSHOTS to a folder to save the calendar with its lane";
  }
  // The inspector pane opens at once.
  preference.setReduceMotion(true);
  setSessions(busyDay());
  TimerEntry noted = entry("B", hour(9), hour(10.1), "Sync test fixes");
  noted.color = "#10B981";
  noted.note = "Flaky upload retries";
  openWithEntries({review, noted, entry("C", hour(12.6), hour(13.1), "Support mail"),
                   entry("R", hour(14.1), std::nullopt, "Design review")});
  controller->change([&](CalendarState& state) { state.lane.selectTimer(noted); });
  executor.runUntilIdle();
  view->scrollArea().verticalScrollBar()->setValue(pixel(TimelineGeometry::inset + 7.75 * 320));
  QTest::qWait(50);
  ASSERT_TRUE(view->grab().save(QDir(folder).filePath(QStringLiteral("calendar-lane-day.png"))));

  // A time entry and an activity reached by Tab, in both schemes as users see them, and the
  // deletion alert with "Cancel" as its default button.
  const ApplicationPalette palette(preference);
  for (const auto scheme : {ActivityAppearance::ColorScheme::light, ActivityAppearance::ColorScheme::dark}) {
    const QString name =
        scheme == ActivityAppearance::ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
    preference.setColorScheme(scheme);
    // The window again, once the last alert has gone.
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    (void)QTest::qWaitForWindowActive(view.get());
    controller->change([](CalendarState& state) { state.lane.resetSelection(); });
    executor.runUntilIdle();
    QTest::qWait(50);
    TimerBlock* block = binding->laneView().block("B");
    SessionCard* card = view->canvas().card(controller->day().blocks().at(1).id());
    ASSERT_TRUE(block && card);
    const auto area = [&](QWidget& widget) {
      return QRect(widget.mapTo(view.get(), QPoint(0, 0)), widget.size());
    };
    // Both tops, as far as the timeline shows them.
    QRect shown = area(*block).united(area(*card)).adjusted(-24, -24, 24, 0);
    shown.setHeight(200);
    shown = shown.intersected(area(*view->scrollArea().viewport()));
    for (const auto& [what, focused] : {std::pair{QStringLiteral("entry"), static_cast<QWidget*>(block)},
                                        std::pair{QStringLiteral("card"), static_cast<QWidget*>(card)}}) {
      focused->setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(focused->hasFocus());
      QTest::qWait(20);
      ASSERT_TRUE(view->grab(shown).save(
          QDir(folder).filePath(QStringLiteral("calendar-focus-%1-%2.png").arg(what, name))));
    }
    QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
    executor.runUntilIdle();
    ASSERT_TRUE(binding->inspector());
    QTest::mouseClick(&binding->inspector()->deleteButton(), Qt::LeftButton);
    executor.runUntilIdle();
    ASSERT_TRUE(alert());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert()));
    QTest::qWait(50);
    ASSERT_TRUE(alert()->grab().save(
        QDir(folder).filePath(QStringLiteral("calendar-delete-alert-%1.png").arg(name))));
    alert()->reject();
    executor.runUntilIdle();
  }
}

}  // namespace
}  // namespace tallyvane
