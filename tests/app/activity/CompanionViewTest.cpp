#include "app/activity/CompanionView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "activity/TallyvaneAPIError.h"
#include "app/activity/BannerFrame.h"
#include "app/activity/BannerTransition.h"
#include "app/activity/CompanionSource.h"
#include "app/activity/TimerElsewhereBanner.h"
#include "app/activity/WorkspaceSwitchBanner.h"
#include "app/activity/WorkspaceSwitcher.h"
#include "app/autotrack/ApplicationIconCache.h"
#include "app/calendar/ActivityCalendarView.h"
#include "app/calendar/CalendarController.h"
#include "app/calendar/CalendarFixtures.h"
#include "app/calendar/CalendarLaneBinding.h"
#include "app/calendar/CalendarSummaryBar.h"
#include "app/calendar/CalendarToolbar.h"
#include "app/calendar/CalendarZoomControls.h"
#include "app/calendar/RecordingStatus.h"
#include "app/calendar/ResizeHandle.h"
#include "app/calendar/TimeEntryInspector.h"
#include "app/calendar/TimerBlock.h"
#include "app/runtime/ManualExecutor.h"
#include "app/style/AppearancePreference.h"
#include "app/style/ApplicationPalette.h"
#include "support/app/FakeCalendarSource.h"
#include "support/app/PlainTextAudit.h"
#include "support/app/TextContrast.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;

// The controllers as the window sees them, set by the test.
class FakeCompanionSource final : public CompanionSource {
 public:
  bool isConnected = true;
  bool isSetUp = true;
  bool isReady = true;
  bool permission = true;
  std::optional<std::string> failure;
  std::optional<WorkspaceSwitchNotice> notice;
  std::int64_t switches = 0;
  WorkspaceChoices workspaceChoices;
  std::optional<TimerElsewhereBannerModel> elsewhere;
  std::vector<std::string> calls;

  void publish() { Q_EMIT changed(); }

  bool connected() const override { return isConnected; }
  bool setupComplete() const override { return isSetUp; }
  bool ready() const override { return isReady; }
  bool screenPermission() const override { return permission; }
  std::optional<std::string> error() const override { return failure; }
  std::optional<WorkspaceSwitchNotice> switchNotice() const override { return notice; }
  std::int64_t switchCount() const override { return switches; }
  WorkspaceChoices choices() const override { return workspaceChoices; }
  std::optional<TimerElsewhereBannerModel> timerElsewhere() const override { return elsewhere; }
  void clearSwitchNotice() override {
    calls.push_back("clear");
    notice.reset();
    publish();
  }
  void goToWorkspace(const std::string& id) override { calls.push_back("switch " + id); }
  void stopTimer() override { calls.push_back("stop"); }
  void requestScreenAccess() override { calls.push_back("screen access"); }
  void resumeAutoTrackSetup() override { calls.push_back("resume"); }
};

RunningTimer timer() {
  RunningTimer running;
  running.id = "t1";
  running.projectName = "Reports";
  running.note = "Draft the quarterly report for the board";
  running.workspaceId = "ws-b";
  return running;
}

WorkspaceChoices choices() {
  WorkspaceChoices made;
  made.currentID = "ws-a";
  made.currentName = "Acme Studio";
  made.workspaces = {
      {"ws-a", "Acme Studio", "member"}, {"ws-b", "Bright Ideas", "owner"}, {"ws-c", "Clients", "client"}};
  made.timer = timer();
  made.elapsedSeconds = 4380;
  return made;
}

TimerElsewhereBannerModel elsewhere() {
  return {TimerWorkspace{"ws-b", "Bright Ideas"}, timer(), 4380, false};
}

// Tuesday 17 March 2026, 15:00 UTC.
const Date now = testing::local(Calendar::utc(), 2026, 3, 17, 15, 0);

class CompanionViewTest : public ::testing::Test {
 protected:
  rt::ManualExecutor executor{std::chrono::seconds(static_cast<std::int64_t>(now.unixSeconds()))};
  FakeCompanionSource source;
  FixedAppearancePreference preference{ActivityAppearance::ColorScheme::light};
  testing::FakeCalendarSource calendarSource;
  CalendarController calendarController{calendarSource, CalendarText(Calendar::utc(), "en_US"), executor};
  ApplicationIconCache icons{ApplicationIconLocator({}, {})};
  std::vector<std::string> actions;
  std::unique_ptr<CompanionView> view;

  void make() {
    source.workspaceChoices = choices();
    auto* calendar = new ActivityCalendarView(
        calendarController, preference,
        [this](const std::optional<std::string>& identity) { return icons.icon(identity); });
    view = std::make_unique<CompanionView>(source, preference, executor,
                                           CompanionView::Actions{[this] { actions.push_back("settings"); },
                                                                  [this] { actions.push_back("onboarding"); },
                                                                  [this] { actions.push_back("web"); },
                                                                  [this] { actions.push_back("explain"); }},
                                           calendar);
    view->adoptCalendarParts(std::make_unique<CalendarLaneBinding>(*calendar, preference), {});
    view->resize(960, 640);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    executor.runUntilIdle();
  }

  void eachView(const std::function<void(QWidget&, const QString&)>& visit);
  void eachDayChange(const std::function<void(QWidget&, CalendarSummaryBar&, const QString&)>& visit);
};

TEST_F(CompanionViewTest, ThePlaceholderSendsTheUserToSignInOrSetUp) {
  struct Row {
    bool connected;
    bool setUp;
    bool calendar;
    QString title;
    QString button;
  };
  for (const Row& row : std::vector<Row>{{false, false, false, "Sign in to Tallyvane", "Sign In\u2026"},
                                         {false, true, false, "Sign in to Tallyvane", "Sign In\u2026"},
                                         {true, false, false, "Auto Track is off", "Set Up Auto Track\u2026"},
                                         {true, true, true, "", ""}}) {
    source.isConnected = row.connected;
    source.isSetUp = row.setUp;
    make();
    EXPECT_EQ(view->showsCalendar(), row.calendar);
    // The calendar brings its own toolbar; the placeholder has its own.
    EXPECT_EQ(view->calendarToolbar().isVisibleTo(view.get()), row.calendar);
    EXPECT_GE(view->minimumWidth(), 860);
    EXPECT_GE(view->minimumHeight(), 570);
    if (row.calendar)
      continue;
    EXPECT_EQ(view->placeholderTitle().text(), row.title);
    EXPECT_EQ(view->placeholderButton().text(), row.button);
    EXPECT_EQ(view->placeholderSwitcher().isVisibleTo(view.get()), row.connected);
    source.calls.clear();
    actions.clear();
    QTest::mouseClick(&view->placeholderButton(), Qt::LeftButton);
    EXPECT_EQ(source.calls, std::vector<std::string>{"resume"});
    EXPECT_EQ(actions, std::vector<std::string>{"onboarding"});
  }
}

TEST_F(CompanionViewTest, TheNoticeBarsButtonDoesWhatItSays) {
  make();
  EXPECT_FALSE(view->noticeBar().isVisibleTo(view.get()));
  source.isReady = false;
  source.permission = false;
  source.publish();
  ASSERT_TRUE(view->noticeBar().isVisibleTo(view.get()));
  EXPECT_EQ(view->noticeButton().text(), "Open Settings");
  // Linux has no settings page for screen access: after a fresh check the onboarding's screen step
  // opens, where the user gives it.
  QTest::mouseClick(&view->noticeButton(), Qt::LeftButton);
  EXPECT_EQ(source.calls, std::vector<std::string>{"screen access"});
  EXPECT_EQ(actions, std::vector<std::string>{"explain"});
  actions.clear();

  source.permission = true;
  source.publish();
  EXPECT_EQ(view->noticeMessage().text(), "Getting your activity ready\u2026");
  EXPECT_FALSE(view->noticeButton().isVisibleTo(view.get()));

  source.isReady = true;
  source.failure = "Couldn\u2019t save your settings. Try again.";
  source.publish();
  EXPECT_EQ(view->noticeMessage().text(), QString::fromStdString(*source.failure));
  QTest::mouseClick(&view->noticeButton(), Qt::LeftButton);
  EXPECT_EQ(actions, std::vector<std::string>{"settings"});
}

TEST_F(CompanionViewTest, BannersComeAndGoWithTheirStateAndTheirButtonsAct) {
  make();
  EXPECT_FALSE(view->switchBanner().isVisibleTo(view.get()));
  EXPECT_FALSE(view->timerBanner().isVisibleTo(view.get()));

  source.elsewhere = elsewhere();
  source.notice = WorkspaceSwitchNotice{Uuid::random(), "Switched to Acme Studio", std::nullopt, false};
  source.publish();
  ASSERT_TRUE(view->timerBanner().isVisibleTo(view.get()));
  QTest::mouseClick(&view->timerBanner().switchButton(), Qt::LeftButton);
  QTest::mouseClick(&view->timerBanner().stopButton(), Qt::LeftButton);
  EXPECT_EQ(source.calls, (std::vector<std::string>{"switch ws-b", "stop"}));
  source.elsewhere->busy = true;
  source.publish();
  EXPECT_FALSE(view->timerBanner().switchButton().isEnabled());
  EXPECT_FALSE(view->timerBanner().stopButton().isEnabled());

  // The dismiss square takes a click in its corner, not only on the cross.
  ASSERT_TRUE(view->switchBanner().isVisibleTo(view.get()));
  EXPECT_FALSE(view->switchBanner().detailLabel().isVisibleTo(view.get()));
  EXPECT_EQ(view->switchBanner().dismissButton().size(), QSize(22, 22));
  QTest::mouseClick(&view->switchBanner().dismissButton(), Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_FALSE(source.notice);
  view->switchBannerTransition().finish();
  EXPECT_FALSE(view->switchBanner().isVisibleTo(view.get()));

  // A successful notice goes by itself after 8 s; a failed one stays.
  source.notice = WorkspaceSwitchNotice{Uuid::random(), "Switched to Bright Ideas", "detail", false};
  source.publish();
  executor.advance(8s);
  EXPECT_FALSE(source.notice);
  source.notice =
      WorkspaceSwitchNotice{Uuid::random(), "That workspace is not available.", std::nullopt, true};
  source.publish();
  executor.advance(1min);
  EXPECT_TRUE(view->switchBanner().isVisibleTo(view.get()));
}

TEST_F(CompanionViewTest, TheSwitcherListKeepsTheCurrentRowAndSwitchesToAnother) {
  make();
  WorkspaceSwitcher& switcher = view->calendarSwitcher();
  QTest::mouseClick(&switcher, Qt::LeftButton);
  ASSERT_TRUE(switcher.list());
  ASSERT_EQ(switcher.list()->rows().size(), 3u);
  QTest::mouseClick(switcher.list()->rows()[0], Qt::LeftButton);
  ASSERT_TRUE(switcher.list());
  EXPECT_TRUE(source.calls.empty());
  QTest::mouseClick(switcher.list()->rows()[1], Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(switcher.list() && switcher.list()->isVisible());
  EXPECT_EQ(source.calls, std::vector<std::string>{"switch ws-b"});

  QTest::mouseClick(&switcher, Qt::LeftButton);
  ASSERT_TRUE(switcher.list());
  QTest::mouseClick(&switcher.list()->manageLink(), Qt::LeftButton);
  EXPECT_EQ(actions, std::vector<std::string>{"web"});
}

// While the list is open its rows follow the state: the timer that moves and the time that passes,
// a switch started elsewhere, and the notice.
TEST_F(CompanionViewTest, TheOpenListFollowsTheTimerTheSwitchAndTheNotice) {
  make();
  WorkspaceSwitcher& switcher = view->calendarSwitcher();
  QTest::mouseClick(&switcher, Qt::LeftButton);
  ASSERT_TRUE(switcher.list());
  const auto rows = [&switcher] {
    std::vector<std::string> names;
    for (const QPushButton* row : switcher.list()->rows())
      names.push_back((row->accessibleName() + " | " + row->accessibleDescription()).toStdString());
    return names;
  };
  const auto noticeShown = [&switcher] {
    for (const QLabel* label : switcher.list()->findChildren<QLabel*>())
      if (label->text() == QString::fromStdString(WorkspaceChoices::noTrackingNotice))
        return label->isVisibleTo(switcher.list());
    return false;
  };
  EXPECT_FALSE(noticeShown());

  source.workspaceChoices.timer->workspaceId = "ws-c";
  source.workspaceChoices.elapsedSeconds = 4440;
  source.workspaceChoices.notice = WorkspaceChoices::noTrackingNotice;
  source.publish();
  ASSERT_TRUE(switcher.list() && switcher.list()->isVisible());
  EXPECT_EQ(rows(), (std::vector<std::string>{
                        "Acme Studio, current workspace | ",
                        "Bright Ideas | Switch to Bright Ideas",
                        "Clients, timer running, Draft the quarterly report for the board, 1h 14m | "
                        "Go to your timer in Clients",
                    }));
  EXPECT_TRUE(noticeShown());

  source.workspaceChoices.switching = true;
  source.publish();
  ASSERT_TRUE(switcher.list() && switcher.list()->isVisible());
  for (const QPushButton* row : switcher.list()->rows())
    EXPECT_FALSE(row->isEnabled());
}

// The calendar's toolbar is the window's: the switcher stands in it as its accessory, and its
// "Settings" opens the settings as the notice bar's button does.
TEST_F(CompanionViewTest, TheCalendarsToolbarHoldsTheSwitcherAndOpensSettings) {
  make();
  CalendarToolbar& toolbar = view->calendarToolbar();
  ASSERT_TRUE(toolbar.isVisibleTo(view.get()));
  EXPECT_TRUE(toolbar.isAncestorOf(&view->calendarSwitcher()));
  EXPECT_TRUE(view->calendarSwitcher().isVisibleTo(view.get()));
  EXPECT_LT(toolbar.mapTo(view.get(), QPoint(0, 0)).y(),
            view->noticeBar().mapTo(view.get(), QPoint(0, 0)).y());
  QTest::mouseClick(&toolbar.settingsButton(), Qt::LeftButton);
  EXPECT_EQ(actions, std::vector<std::string>{"settings"});
}

// Tab goes through the toolbar as the eye reads it, leading to trailing: the day navigation, the
// zoom, the switcher, "Settings".
TEST_F(CompanionViewTest, TabGoesThroughTheToolbarFromLeftToRight) {
  make();
  QApplication::setActiveWindow(view.get());
  ASSERT_EQ(QApplication::activeWindow(), view.get());
  CalendarToolbar& toolbar = view->calendarToolbar();
  const auto x = [&](const QWidget* widget) {
    return widget->mapTo(view.get(), widget->rect().center()).x();
  };
  const auto name = [](const QWidget* widget) {
    for (const QString& text :
         {widget->accessibleName(), widget->toolTip(), widget->property("text").toString()})
      if (!text.isEmpty())
        return text.toStdString();
    return std::string(widget->metaObject()->className());
  };
  std::vector<QWidget*> shown;
  for (QWidget* widget : toolbar.findChildren<QWidget*>())
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(view.get()) && widget->isEnabled())
      shown.push_back(widget);
  std::sort(shown.begin(), shown.end(), [&](QWidget* a, QWidget* b) { return x(a) < x(b); });
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown.back(), &toolbar.settingsButton());
  std::vector<std::string> expected;
  for (const QWidget* widget : shown)
    expected.push_back(name(widget));

  shown.front()->setFocus(Qt::TabFocusReason);
  std::vector<std::string> tabbed{name(QApplication::focusWidget())};
  for (std::size_t i = 1; i < shown.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    tabbed.push_back(name(QApplication::focusWidget()));
  }
  EXPECT_EQ(tabbed, expected);
}

// The switch banner moves in from the top edge while it fades in, and back out, unless motion is
// reduced; on its way out it keeps showing the notice it had.
TEST_F(CompanionViewTest, TheSwitchBannerComesAndGoesWithMotionUnlessMotionIsReduced) {
  for (const bool reduce : {false, true}) {
    preference.setReduceMotion(reduce);
    make();
    BannerTransition& transition = view->switchBannerTransition();
    source.notice = WorkspaceSwitchNotice{Uuid::random(), "Switched to Bright Ideas", std::nullopt, false};
    source.publish();
    EXPECT_TRUE(view->switchBanner().isVisibleTo(view.get())) << reduce;
    EXPECT_EQ(transition.moving(), !reduce);
    EXPECT_EQ(transition.progress(), reduce ? 1.0 : 0.0);
    transition.finish();
    QApplication::processEvents();
    EXPECT_EQ(transition.progress(), 1.0);
    EXPECT_EQ(transition.height(), view->switchBanner().height()) << reduce;

    source.clearSwitchNotice();
    EXPECT_EQ(view->switchBanner().isVisibleTo(view.get()), !reduce);
    EXPECT_EQ(view->switchBanner().titleLabel().text(), "Switched to Bright Ideas");
    transition.finish();
    EXPECT_FALSE(view->switchBanner().isVisibleTo(view.get()));
    EXPECT_EQ(transition.progress(), 0.0);
  }
}

TEST_F(CompanionViewTest, ASwitchFlashesTheNameUnlessMotionIsReduced) {
  for (const bool reduce : {false, true}) {
    preference.setReduceMotion(reduce);
    source.switches = 0;
    make();
    EXPECT_EQ(view->calendarSwitcher().flash(), 0.0);
    source.switches = 1;
    source.publish();
    EXPECT_EQ(view->calendarSwitcher().flash(), reduce ? 0.0 : 1.0) << reduce;
  }
}

// A change of a time entry names the workspace the entry was loaded for. A drag of an entry's end
// edge that is still under way when the workspace changes is saved naming the old workspace, which
// the controller refuses (as it refuses every change for another workspace than its current one);
// the new workspace's lane neither shows that failure nor the entry.
TEST_F(CompanionViewTest, ADragAcrossAWorkspaceSwitchNamesTheOldWorkspaceAndIsRefused) {
  make();
  ASSERT_EQ(calendarSource.loadCalls.size(), 1u);
  TimerEntry entry;
  entry.id = "0F0E0D0C-0B0A-4908-8706-050403020100";
  entry.projectName = "Website";
  entry.status = "completed";
  entry.startedAt = now - 3 * 3600;
  entry.endedAt = now - 2 * 3600;
  calendarSource.loadCalls[0].held->answer(std::vector<TimerEntry>{entry});
  executor.runUntilIdle();
  const QList<TimerBlock*> blocks = view->findChildren<TimerBlock*>();
  ASSERT_EQ(blocks.size(), 1);
  ResizeHandle& end = blocks[0]->handle(TimerEntryEditBounds::Edge::end);
  QWidget& canvas = *blocks[0]->parentWidget();
  const QPoint pressed = end.mapTo(&canvas, end.rect().center());
  const auto move = [&](int pixels) {
    const QPoint local = end.mapFrom(&canvas, pressed + QPoint(0, pixels));
    QMouseEvent event(QEvent::MouseMove, QPointF(local), end.mapToGlobal(QPointF(local)), Qt::NoButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(&end, &event);
  };

  QTest::mousePress(&end, Qt::LeftButton, {}, end.rect().center());
  move(20);
  move(40);
  calendarSource.setWorkspace("w-2");
  move(60);
  QTest::mouseRelease(&end, Qt::LeftButton, {}, end.mapFrom(&canvas, pressed + QPoint(0, 60)));
  executor.runUntilIdle();

  ASSERT_EQ(calendarSource.saveCalls.size(), 1u);
  EXPECT_EQ(calendarSource.saveCalls[0].entry.id, entry.id);
  EXPECT_EQ(calendarSource.saveCalls[0].workspace, "w-1");
  calendarSource.saveCalls[0].held->fail(std::make_exception_ptr(TallyvaneAPIError::missingToken()));
  executor.runUntilIdle();
  const CalendarLaneState& lane = calendarController.lane();
  EXPECT_FALSE(lane.mutationInProgress);
  EXPECT_FALSE(lane.mutationError);
  EXPECT_TRUE(lane.timers.empty());
}

// Workspace names, timer titles, projects, session titles and application names come from the
// service or the screen: the window, its switcher's list, its banners and its calendar show them
// as written, never as markup or a mnemonic.
TEST_F(CompanionViewTest, TextFromOutsideIsShownAsWrittenEverywhere) {
  const std::string outside = testing::outsideText;
  const testing::DayData day = testing::dayData({{1, now - 3 * 3600, 1800, outside, "development", outside}});
  calendarSource.setData(day.observations, day.episodes);
  make();
  RunningTimer running = timer();
  running.projectName = outside;
  running.clientName = outside;
  running.note = outside;
  running.workspaceName = outside + " B";
  source.workspaceChoices.currentName = outside;
  source.workspaceChoices.workspaces = {{"ws-a", outside, "member"}, {"ws-b", outside + " B", "owner"}};
  source.workspaceChoices.timer = running;
  source.elsewhere = TimerElsewhereBannerModel{TimerWorkspace{"ws-b", outside + " B"}, running, 60, false};
  source.notice =
      WorkspaceSwitchNotice{Uuid::random(), "Switched to " + outside, outside + " \u00b7 1m", false};
  source.publish();
  for (auto& call : calendarSource.loadCalls) {
    TimerEntry entry;
    entry.id = "0F0E0D0C-0B0A-4908-8706-050403020100";
    entry.projectName = outside;
    entry.clientName = outside;
    entry.note = outside;
    entry.status = "completed";
    entry.startedAt = now - 2 * 3600;
    entry.endedAt = now - 3600;
    call.held->answer(std::vector<TimerEntry>{entry});
  }
  executor.runUntilIdle();
  QTest::mouseClick(&view->calendarSwitcher(), Qt::LeftButton);
  ASSERT_TRUE(view->calendarSwitcher().list());
  ASSERT_EQ(view->calendarSwitcher().list()->rows().size(), 2u);
  EXPECT_EQ(testing::plainTextFaults(*view), std::vector<std::string>{});
}

// At the window's smallest size, with the longest status of each kind, the toolbar shows every
// status and every button's title whole and side by side.
TEST_F(CompanionViewTest, AtItsMinimumWidthTheToolbarShowsEveryStatusAndButtonWhole) {
  make();
  view->resize(CompanionView::minimumContentSize);
  CalendarToolbar& tools = view->calendarToolbar();
  for (const std::string status :
       {"Active", "Sign in to Tallyvane", "Finish setup", "Collecting activity", "Waiting for setup",
        "Screen access needed", "Screen access check incomplete", "Screen locked or asleep", "Idle",
        "Private activity", "Activity temporarily unavailable"}) {
    calendarSource.setStatus(status);
    executor.runUntilIdle();
    QApplication::processEvents();
    SCOPED_TRACE(status);
    QLabel& text = tools.recordingStatus().text();
    EXPECT_EQ(text.text(), QString::fromStdString(status));
    const std::vector<std::pair<QWidget*, int>> shown{
        {&tools.dateButton(), tools.dateButton().sizeHint().width()},
        {&tools.todayButton(), tools.todayButton().sizeHint().width()},
        {&text, text.fontMetrics().horizontalAdvance(text.text())},
        {&view->calendarSwitcher(), view->calendarSwitcher().sizeHint().width()},
        {&tools.settingsButton(), tools.settingsButton().sizeHint().width()}};
    std::vector<QRect> placed;
    for (const auto& [widget, whole] : shown) {
      const QRect rect(widget->mapTo(&tools, QPoint(0, 0)), widget->size());
      EXPECT_TRUE(widget->isVisibleTo(view.get())) << widget->metaObject()->className();
      EXPECT_GE(rect.width(), whole) << widget->metaObject()->className();
      EXPECT_TRUE(tools.rect().contains(rect)) << widget->metaObject()->className();
      for (const QRect& other : placed)
        EXPECT_FALSE(rect.intersects(other)) << widget->metaObject()->className();
      placed.push_back(rect);
    }
  }
}

// Every state of the window in both schemes, set as the desktop sets them: a wish for the scheme
// over the toolkit's own light palette. `visit` sees each view laid out and painted.
void CompanionViewTest::eachView(const std::function<void(QWidget&, const QString&)>& visit) {
  static const auto at = [](int hour, int minute) {
    return testing::local(Calendar::utc(), 2026, 3, 17, hour, minute);
  };
  const testing::DayData day = testing::dayData({
      {1, at(8, 5), 1500, "Reviewed the quarterly roadmap", "planning", "Notes"},
      {2, at(9, 0), 3000, "Fixed flaky sync tests in the client", "development", "Editor"},
      {3, at(10, 5), 900, "Standup and planning", "meetings", "Meet"},
      {4, at(12, 40), 1200, "Answered support mail", "communication", "Mail"},
      {5, at(14, 5), 1800, "", "design", "Sketch"},
  });
  calendarSource.setData(day.observations, day.episodes);
  preference.setReduceMotion(true);
  const ApplicationPalette palette(preference);
  const auto show = [this, &visit](QWidget& widget, const QString& name) {
    executor.runUntilIdle();
    // The day's time entries, once the lane asks for them.
    for (auto& call : calendarSource.loadCalls) {
      TimerEntry entry;
      entry.id = "0F0E0D0C-0B0A-4908-8706-050403020100";
      entry.projectName = "Website";
      entry.clientName = "Acme";
      entry.color = "#3366CC";
      entry.status = "completed";
      entry.startedAt = at(9, 0);
      entry.endedAt = at(10, 30);
      call.held->answer(std::vector<TimerEntry>{entry});
    }
    calendarSource.loadCalls.clear();
    executor.runUntilIdle();
    QApplication::processEvents();
    visit(widget, name);
  };
  for (const bool dark : {false, true}) {
    const QString suffix = dark ? QStringLiteral("-dark") : QString();
    preference.setColorScheme(dark ? ActivityAppearance::ColorScheme::dark
                                   : ActivityAppearance::ColorScheme::light);

    view.reset();
    source.elsewhere.reset();
    source.notice.reset();
    source.failure.reset();
    source.isReady = true;
    source.permission = true;
    source.isConnected = false;
    source.isSetUp = false;
    source.workspaceChoices.notice.reset();
    make();
    show(*view, QStringLiteral("activity-signed-out%1.png").arg(suffix));
    source.isConnected = true;
    source.publish();
    show(*view, QStringLiteral("activity-set-up%1.png").arg(suffix));

    source.isSetUp = true;
    source.isReady = false;
    source.permission = false;
    source.elsewhere = elsewhere();
    source.notice =
        WorkspaceSwitchNotice{Uuid::random(), "Switched to Acme Studio",
                              "Timers and Auto Track on this computer now use this workspace.", false};
    source.publish();
    show(*view, QStringLiteral("activity-banners%1.png").arg(suffix));

    source.elsewhere.reset();
    source.notice = WorkspaceSwitchNotice{
        Uuid::random(), "Couldn\u2019t switch to Bright Ideas. Check your connection and try again.",
        std::nullopt, true};
    source.permission = true;
    source.publish();
    show(*view, QStringLiteral("activity-failed-switch%1.png").arg(suffix));

    source.notice.reset();
    source.isReady = true;
    source.failure = "Couldn\u2019t save your settings. Try again.";
    source.workspaceChoices.notice = WorkspaceChoices::noTrackingNotice;
    source.publish();
    show(*view, QStringLiteral("activity-error%1.png").arg(suffix));

    // The smallest window with the longest status: the brand gives way, nothing is cut.
    source.failure.reset();
    source.workspaceChoices.notice.reset();
    source.publish();
    calendarSource.setStatus("Activity temporarily unavailable");
    view->resize(CompanionView::minimumContentSize);
    show(*view, QStringLiteral("activity-narrow%1.png").arg(suffix));
    calendarSource.setStatus("Active");
    view->resize(960, 640);
    source.workspaceChoices.notice = WorkspaceChoices::noTrackingNotice;
    source.publish();

    QTest::mouseClick(&view->calendarSwitcher(), Qt::LeftButton);
    ASSERT_TRUE(view->calendarSwitcher().list());
    show(*view->calendarSwitcher().list(), QStringLiteral("activity-switcher%1.png").arg(suffix));
    view->calendarSwitcher().list()->close();
  }
  view.reset();
}

// The window shown on an empty day that then gets its first reading and more, and shown again on
// a day with readings, in both schemes; `visit` sees each once events have run.
void CompanionViewTest::eachDayChange(
    const std::function<void(QWidget&, CalendarSummaryBar&, const QString&)>& visit) {
  static const auto at = [](int hour, int minute) {
    return testing::local(Calendar::utc(), 2026, 3, 17, hour, minute);
  };
  const testing::DayData first = testing::dayData({{1, at(14, 50), 2, "", "development", "Editor"}});
  const testing::DayData later = testing::dayData({
      {1, at(9, 0), 3000, "Fixed flaky sync tests in the client", "development", "Editor"},
      {2, at(10, 5), 900, "Standup and planning", "meetings", "Meet"},
      {3, at(14, 5), 1800, "", "design", "Sketch"},
  });
  preference.setReduceMotion(true);
  const ApplicationPalette palette(preference);
  const auto settled = [this, &visit](const QString& name) {
    executor.runUntilIdle();
    for (auto& call : calendarSource.loadCalls) {
      TimerEntry entry;
      entry.id = "0F0E0D0C-0B0A-4908-8706-050403020100";
      entry.projectName = "Website";
      entry.status = "completed";
      entry.startedAt = at(13, 0);
      entry.endedAt = at(13, 2);
      call.held->answer(std::vector<TimerEntry>{entry});
    }
    calendarSource.loadCalls.clear();
    executor.runUntilIdle();
    // Each nested layout a change reaches takes a turn of the event loop.
    for (int turn = 0; turn < 8; ++turn)
      QApplication::processEvents();
    auto* bar = view->findChild<CalendarSummaryBar*>();
    ASSERT_NE(bar, nullptr);
    visit(*view, *bar, name);
  };
  for (const bool dark : {false, true}) {
    const QString suffix = dark ? QStringLiteral("-dark") : QString();
    preference.setColorScheme(dark ? ActivityAppearance::ColorScheme::dark
                                   : ActivityAppearance::ColorScheme::light);
    view.reset();
    calendarSource.setData({}, {});
    make();
    settled(QStringLiteral("activity-summary-first-showing%1.png").arg(suffix));
    calendarSource.setData(first.observations, first.episodes);
    settled(QStringLiteral("activity-summary-first-reading%1.png").arg(suffix));
    calendarSource.setData(later.observations, later.episodes);
    settled(QStringLiteral("activity-summary-more-readings%1.png").arg(suffix));
    view.reset();
    make();
    settled(QStringLiteral("activity-summary-first-showing-with-readings%1.png").arg(suffix));
  }
  view.reset();
}

// The desktop's wish decides the scheme even where the toolkit's palette is the other one: every
// text of the window, its banners, notice bar, calendar and switcher list stays readable, and
// whole but for the summary row's chips, which scroll sideways.
TEST_F(CompanionViewTest, EveryTextIsReadableInBothSchemes) {
  eachView([](QWidget& widget, const QString& name) {
    testing::expectReadable(widget, name);
    std::vector<const QAbstractScrollArea*> sideways;
    if (const auto* bar = widget.findChild<CalendarSummaryBar*>())
      sideways.push_back(&bar->chipsArea());
    testing::expectWhole(widget, name, sideways);
  });
}

// A switch of scheme while the window is shown reaches every text and the toolbar's glyphs, which
// are pictures drawn in the palette's colours.
TEST_F(CompanionViewTest, ASchemeSwitchWhileShownReachesEveryTextAndGlyph) {
  const ApplicationPalette palette(preference);
  source.elsewhere = elsewhere();
  source.isReady = false;
  make();
  CalendarToolbar& tools = view->calendarToolbar();
  for (const auto scheme : {ActivityAppearance::ColorScheme::dark, ActivityAppearance::ColorScheme::light}) {
    preference.setColorScheme(scheme);
    const QString name = scheme == ActivityAppearance::ColorScheme::dark ? "dark" : "light";
    testing::expectReadable(*view, name + " after a switch");
    const auto buttons = view->findChild<CalendarZoomControls*>()->findChildren<QAbstractButton*>();
    std::vector<QAbstractButton*> glyphs{&tools.previousButton(), &tools.nextButton()};
    glyphs.insert(glyphs.end(), buttons.begin(), buttons.end());
    ASSERT_EQ(glyphs.size(), 4u);
    for (QAbstractButton* button : glyphs) {
      const QImage glyph = button->grab().toImage();
      double strongest = 1;
      for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
          strongest =
              std::max(strongest, testing::contrastRatio(glyph.pixelColor(x, y), glyph.pixelColor(0, 0)));
      EXPECT_GE(strongest, 3) << name.toStdString() << " " << button->accessibleName().toStdString();
    }
  }
}

// The day's data comes before the window's first showing or while it is shown, and the lane's
// entries after: every text stays whole, in both schemes. The summary row's chips scroll sideways
// only, so a row too low for them cuts them.
TEST_F(CompanionViewTest, NoTextIsCutOnTheFirstShowingNorWhenTheDayChanges) {
  eachDayChange([](QWidget& window, CalendarSummaryBar& bar, const QString& name) {
    testing::expectWhole(window, name, {&bar.chipsArea()});
  });
}

TEST_F(CompanionViewTest, Screenshots) {
  const QString folder = qEnvironmentVariable("TALLYVANE_SCREENSHOTS");
  if (folder.isEmpty())
    GTEST_SKIP() << "set TALLYVANE_SCREENSHOTS to a folder to save the activity window";
  eachView([&folder](QWidget& widget, const QString& name) {
    ASSERT_TRUE(widget.grab().save(QDir(folder).filePath(name))) << name.toStdString();
  });
  eachDayChange([&folder](QWidget&, CalendarSummaryBar& bar, const QString& name) {
    if (!name.contains(QStringLiteral("showing"))) {
      ASSERT_TRUE(bar.grab().save(QDir(folder).filePath(name))) << name.toStdString();
    }
  });
}

}  // namespace
}  // namespace tallyvane
