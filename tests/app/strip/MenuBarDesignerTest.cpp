#include "app/strip/MenuBarDesigner.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/strip/MenuBarChip.h"
#include "app/strip/MenuBarGlyphLabel.h"
#include "app/strip/MenuBarItemLabel.h"
#include "app/strip/MenuBarPalette.h"
#include "app/strip/MenuBarStrip.h"
#include "app/style/AppearancePreference.h"
#include "app/style/ApplicationPalette.h"
#include "foundation/Decimal.h"
#include "support/app/PlainTextAudit.h"
#include "support/app/TextContrast.h"

namespace tallyvane {
namespace {

using I = MenuBarItem;

// The controller's side of the designer: a layout that counts its assignments.
struct Timers {
  MenuBarLayout layout = MenuBarLayout::standard();
  MenuBarValues values;
  int assignments = 0;
  MenuBarLayoutBinding binding{[this] { return layout; },
                               [this](const MenuBarLayout& assigned) {
                                 layout = assigned;
                                 ++assignments;
                                 Q_EMIT binding.changed();
                               },
                               [this] { return values; }};

  void show(const MenuBarLayout& shown) {
    layout = shown;
    Q_EMIT binding.changed();
  }
};

// Lays out what is pending and deletes what was replaced, without running an event loop.
void settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class MenuBarDesignerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    designer.resize(520, 420);
    designer.show();
    settle();
  }

  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  void show(const MenuBarLayout& layout) {
    timers.show(layout);
    settle();
  }

  MenuBarStrip& strip(bool whileRunning) { return designer.strip(whileRunning); }

  // Shows the running strip with the client chip alone, presses on the chip and moves the pointer
  // far enough to begin a drag, whose start is then queued. Gives the count of drags that ran.
  const int& beginClientDrag() {
    show(MenuBarLayout({I::client}, {}));
    designer.setDragRunner([this](QDrag&) {
      ++dragRuns;
      return Qt::IgnoreAction;
    });
    MenuBarChip& client = chip(true, I::client);
    const QPointF start(3, 3);
    const QPointF far(40, 3);
    QMouseEvent press(QEvent::MouseButtonPress, start, client.mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent drag(QEvent::MouseMove, far, client.mapToGlobal(far), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&client, &press);
    QApplication::sendEvent(&client, &drag);
    return dragRuns;
  }

  MenuBarChip& chip(bool whileRunning, I item) {
    for (MenuBarChip* chip : strip(whileRunning).chips()) {
      if (chip->item() == item) {
        return *chip;
      }
    }
    throw std::logic_error("no such chip");
  }

  MenuBarItemLabel& entry(I item) {
    for (MenuBarItemLabel* label : designer.itemPalette().labels()) {
      if (label->item() == item) {
        return *label;
      }
    }
    throw std::logic_error("no such entry");
  }

  // x in the strip's widget coordinates of a point in the strip's own (row) coordinates.
  static int stripX(double rowX) { return static_cast<int>(rowX) + MenuBarStrip::rowInset; }

  Timers timers;
  MenuBarDesigner designer{timers.binding};
  int dragRuns = 0;
};

QMimeData* plainText(const QString& text) {
  auto* mime = new QMimeData;
  mime->setText(text);
  return mime;
}

struct Answer {
  bool accepted;
  Qt::DropAction action;
};

Answer enter(QWidget& target, QPoint at, const QMimeData& mime) {
  QDragEnterEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &event);
  return {event.isAccepted(), event.dropAction()};
}

Answer move(QWidget& target, QPoint at, const QMimeData& mime) {
  QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &event);
  return {event.isAccepted(), event.dropAction()};
}

void leave(QWidget& target) {
  QDragLeaveEvent event;
  QApplication::sendEvent(&target, &event);
}

Answer drop(QWidget& target, QPoint at, const QMimeData& mime) {
  QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &event);
  return {event.isAccepted(), event.dropAction()};
}

TEST_F(MenuBarDesignerTest, PaletteItemDropsIntoTheRunningStripAtThePointer) {
  show(MenuBarLayout({I::project, I::client}, {}));
  const QRect first = chip(true, I::project).geometry();
  const QRect second = chip(true, I::client).geometry();
  const double gap = (first.x() + first.width() + second.x()) / 2.0;
  const std::unique_ptr<QMimeData> mime(plainText("Today\u2019s Time"));
  designer.dragging().current = MenuBarDrag{I::todayTime, std::nullopt};

  const Answer entered = enter(strip(true), QPoint(stripX(gap), 16), *mime);
  EXPECT_TRUE(entered.accepted);
  EXPECT_EQ(entered.action, Qt::CopyAction);
  EXPECT_EQ(strip(true).hover(), MenuBarHover::insert(1));
  EXPECT_EQ(strip(true).caretX(), gap);
  EXPECT_EQ(MenuBarStrip::background(strip(true).hover(), ActivityAppearance::ColorScheme::light).rgb(),
            ActivityAppearance::accent().rgb());

  const Answer moved = move(strip(true), QPoint(stripX(second.x() + second.width() + 20), 16), *mime);
  EXPECT_TRUE(moved.accepted);
  EXPECT_EQ(strip(true).hover(), MenuBarHover::insert(2));
  EXPECT_EQ(strip(true).caretX(), second.x() + second.width() + 1);

  const Answer dropped = drop(strip(true), QPoint(stripX(gap), 16), *mime);
  EXPECT_TRUE(dropped.accepted);
  EXPECT_EQ(timers.layout, MenuBarLayout({I::project, I::todayTime, I::client}, {}));
  EXPECT_EQ(timers.assignments, 1);
  EXPECT_FALSE(designer.dragging().current);
  EXPECT_FALSE(strip(true).hover());
  settle();
  EXPECT_EQ(strip(true).chips().size(), 3U);
}

// The running timer's project, client and note and its workspace come from the service: the chips
// and everything else of the designer show them as written.
TEST_F(MenuBarDesignerTest, TextFromOutsideShowsAsWrittenInTheChips) {
  const std::string outside = testing::outsideText;
  RunningTimer running;
  running.id = "t1";
  running.projectName = outside;
  running.clientName = outside;
  running.note = outside;
  timers.values.timer = running;
  timers.values.elsewhere = TimerWorkspace{"w2", outside};
  show(MenuBarLayout({I::project, I::client, I::note}, {}));
  bool shown = false;
  for (const MenuBarChip* chip : designer.findChildren<MenuBarChip*>())
    shown = shown || chip->accessibleName().contains(QString::fromStdString(outside));
  EXPECT_TRUE(shown) << "a chip shows the timer's texts";
  EXPECT_EQ(testing::plainTextFaults(designer), std::vector<std::string>{});
}

TEST_F(MenuBarDesignerTest, EmptyStripShowsTheSundialAloneAndTheCaretAfterIt) {
  show(MenuBarLayout({I::elapsed}, {}));
  const std::unique_ptr<QMimeData> mime(plainText("Today\u2019s Time"));
  bool onlySundial = false;
  for (const QLabel* label : strip(false).findChildren<QLabel*>()) {
    onlySundial = onlySundial || (label->isVisible() && label->text() == "Only the sundial");
  }
  EXPECT_TRUE(onlySundial);
  designer.dragging().current = MenuBarDrag{I::todayTime, std::nullopt};
  EXPECT_TRUE(enter(strip(false), QPoint(200, 16), *mime).accepted);
  EXPECT_EQ(strip(false).caretX(), 31);
  leave(strip(false));
  EXPECT_FALSE(strip(false).hover());
  EXPECT_FALSE(strip(false).caretX());
}

TEST_F(MenuBarDesignerTest, IdleStripRefusesTimerItemsWithTheRefusalLabel) {
  show(MenuBarLayout({I::project}, {I::todayTime}));
  const std::unique_ptr<QMimeData> mime(plainText("Project"));
  designer.dragging().current = MenuBarDrag{I::project, std::nullopt};

  // The enter is taken, so that the moves that keep the refusal current still come.
  EXPECT_TRUE(enter(strip(false), QPoint(60, 16), *mime).accepted);
  const Answer refused = move(strip(false), QPoint(70, 16), *mime);
  EXPECT_FALSE(refused.accepted);
  EXPECT_EQ(refused.action, Qt::IgnoreAction);
  EXPECT_EQ(strip(false).hover(), MenuBarHover::refuse());
  EXPECT_EQ(strip(false).refusal(), QString("Project shows only while a timer runs"));
  EXPECT_FALSE(strip(false).caretX());
  const MenuBarGlyphLabel* label = &strip(false).refusalLabel();
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(label->text(), "Project shows only while a timer runs");
  EXPECT_EQ(MenuBarStrip::background(strip(false).hover(), ActivityAppearance::ColorScheme::dark),
            MenuBarStrip::background(std::nullopt, ActivityAppearance::ColorScheme::dark));
  EXPECT_EQ(MenuBarStrip::border(strip(false).hover(), Qt::black),
            MenuBarStrip::border(std::nullopt, Qt::black));

  EXPECT_FALSE(drop(strip(false), QPoint(70, 16), *mime).accepted);
  EXPECT_EQ(timers.assignments, 0);
  EXPECT_FALSE(designer.dragging().current);
  EXPECT_FALSE(strip(false).hover());
  EXPECT_FALSE(label->isVisible());

  // A day's total is welcome there, and dragged from the running strip it is copied.
  show(MenuBarLayout({I::project, I::todayMoney}, {I::todayTime}));
  designer.dragging().current = MenuBarDrag{I::todayMoney, true};
  const Answer allowed = enter(strip(false), QPoint(5, 16), *mime);
  EXPECT_TRUE(allowed.accepted);
  EXPECT_EQ(allowed.action, Qt::CopyAction);
  EXPECT_TRUE(drop(strip(false), QPoint(5, 16), *mime).accepted);
  EXPECT_EQ(timers.layout, MenuBarLayout({I::project, I::todayMoney}, {I::todayMoney, I::todayTime}));
}

TEST_F(MenuBarDesignerTest, ChipDroppedBesideItselfShowsNoCaretAndChangesNothing) {
  show(MenuBarLayout({I::project, I::client}, {}));
  const QRect first = chip(true, I::project).geometry();
  const std::unique_ptr<QMimeData> mime(plainText("Project"));
  designer.dragging().current = MenuBarDrag{I::project, true};
  const Answer entered = enter(strip(true), QPoint(stripX(first.x() + 2), 16), *mime);
  EXPECT_EQ(entered.action, Qt::MoveAction);
  EXPECT_EQ(strip(true).hover(), MenuBarHover::insert(0));
  EXPECT_FALSE(strip(true).caretX());
  EXPECT_TRUE(drop(strip(true), QPoint(stripX(first.x() + 2), 16), *mime).accepted);
  EXPECT_EQ(timers.layout, MenuBarLayout({I::project, I::client}, {}));
  // The edit is still made: one assignment, of an equal layout.
  EXPECT_EQ(timers.assignments, 1);
}

TEST_F(MenuBarDesignerTest, ChipDroppedOnThePaletteLeavesOnlyItsOwnStrip) {
  show(MenuBarLayout({I::todayTime}, {I::todayTime}));
  MenuBarPalette& palette = designer.itemPalette();
  const std::unique_ptr<QMimeData> mime(plainText("Today\u2019s Time"));
  designer.dragging().current = MenuBarDrag{I::todayTime, false};
  const Answer entered = enter(palette, QPoint(20, 20), *mime);
  EXPECT_TRUE(entered.accepted);
  EXPECT_EQ(entered.action, Qt::MoveAction);
  EXPECT_TRUE(palette.removing());
  EXPECT_TRUE(palette.releaseLabel().isVisible());
  EXPECT_EQ(palette.releaseLabel().text(), "Release to Remove");
  leave(palette);
  EXPECT_FALSE(palette.removing());
  EXPECT_FALSE(palette.releaseLabel().isVisible());

  EXPECT_TRUE(enter(palette, QPoint(20, 20), *mime).accepted);
  EXPECT_TRUE(drop(palette, QPoint(20, 20), *mime).accepted);
  EXPECT_FALSE(palette.removing());
  EXPECT_EQ(timers.layout, MenuBarLayout({I::todayTime}, {}));
  EXPECT_EQ(timers.assignments, 1);
  EXPECT_FALSE(designer.dragging().current);

  // An entry of the palette dragged over the palette is refused from the start.
  designer.dragging().current = MenuBarDrag{I::todayTime, std::nullopt};
  EXPECT_FALSE(enter(palette, QPoint(20, 20), *mime).accepted);
  EXPECT_FALSE(palette.removing());
}

TEST_F(MenuBarDesignerTest, DragsThatDidNotBeginHereAreRefusedEverywhere) {
  show(MenuBarLayout({I::project}, {I::todayTime}));
  const std::unique_ptr<QMimeData> mime(plainText("Project"));
  for (QWidget* target : {static_cast<QWidget*>(&strip(true)), static_cast<QWidget*>(&strip(false)),
                          static_cast<QWidget*>(&designer.itemPalette())}) {
    EXPECT_FALSE(enter(*target, QPoint(20, 16), *mime).accepted);
    EXPECT_FALSE(drop(*target, QPoint(20, 16), *mime).accepted);
  }
  // Ours, but without plain text.
  designer.dragging().current = MenuBarDrag{I::todayTime, std::nullopt};
  QMimeData image;
  image.setData("image/png", "not text");
  EXPECT_FALSE(enter(strip(true), QPoint(20, 16), image).accepted);
  EXPECT_EQ(timers.assignments, 0);
  EXPECT_EQ(timers.layout, MenuBarLayout({I::project}, {I::todayTime}));
}

TEST_F(MenuBarDesignerTest, ChipMenusMoveAndRemoveWithinTheirOwnStrip) {
  show(MenuBarLayout({I::project, I::client, I::todayTime}, {I::todayTime}));
  MenuBarChip& first = chip(true, I::project);
  MenuBarChip& last = chip(true, I::todayTime);
  EXPECT_FALSE(first.moveLeftAction()->isEnabled());
  EXPECT_TRUE(first.moveRightAction()->isEnabled());
  EXPECT_TRUE(last.moveLeftAction()->isEnabled());
  EXPECT_FALSE(last.moveRightAction()->isEnabled());
  EXPECT_EQ(last.removeAction()->text(), "Remove Today\u2019s Time");
  QStringList menu;
  for (const QAction* action : first.actions()) {
    menu << (action->isSeparator() ? QString("-") : action->text());
  }
  EXPECT_EQ(menu, QStringList({"Move Left", "Move Right", "-", "Remove Project"}));
  EXPECT_EQ(first.contextMenuPolicy(), Qt::ActionsContextMenu);
  EXPECT_EQ(first.toolTip(), "Project");
  EXPECT_EQ(first.accessibleName(), "Project, Website refresh");

  first.moveRightAction()->trigger();
  EXPECT_EQ(timers.layout, MenuBarLayout({I::client, I::project, I::todayTime}, {I::todayTime}));
  settle();
  chip(true, I::todayTime).removeAction()->trigger();
  EXPECT_EQ(timers.layout, MenuBarLayout({I::client, I::project}, {I::todayTime}));
  EXPECT_EQ(timers.assignments, 2);

  settle();
  show(MenuBarLayout({I::project}, {}));
  EXPECT_FALSE(chip(true, I::project).moveLeftAction()->isEnabled());
  EXPECT_FALSE(chip(true, I::project).moveRightAction()->isEnabled());
}

TEST_F(MenuBarDesignerTest, AccessibilityActionsMatchTheMenus) {
  show(MenuBarLayout({I::project, I::client}, {}));
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&chip(true, I::project));
  ASSERT_TRUE(element);
  ASSERT_TRUE(element->actionInterface());
  EXPECT_EQ(element->actionInterface()->actionNames(), QStringList({"Move Left", "Move Right", "Remove"}));
  EXPECT_EQ(element->childCount(), 0);
  element->actionInterface()->doAction("Move Left");
  EXPECT_EQ(timers.assignments, 0);
  element->actionInterface()->doAction("Remove");
  EXPECT_EQ(timers.layout, MenuBarLayout({I::client}, {}));
  settle();

  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(chip(true, I::client).removeButton());
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->state().invisible);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&strip(true))->text(QAccessible::Name),
            "Panel while a timer runs");

  QAccessibleInterface* note = QAccessible::queryAccessibleInterface(&entry(I::note));
  ASSERT_TRUE(note && note->actionInterface());
  EXPECT_EQ(note->actionInterface()->actionNames(),
            QStringList({"Show While a Timer Runs", "Show When No Timer Runs"}));
  note->actionInterface()->doAction("Show When No Timer Runs");
  EXPECT_EQ(timers.assignments, 1);
  note->actionInterface()->doAction("Show While a Timer Runs");
  EXPECT_EQ(timers.layout, MenuBarLayout({I::client, I::note}, {}));
}

TEST_F(MenuBarDesignerTest, RemoveButtonShowsWhileThePointerIsOverTheChip) {
  show(MenuBarLayout({I::project, I::client}, {}));
  MenuBarChip& project = chip(true, I::project);
  QAbstractButton* button = project.removeButton();
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->isVisible());
  QEnterEvent entered(QPointF(3, 3), project.mapToGlobal(QPointF(3, 3)), project.mapToGlobal(QPointF(3, 3)));
  QApplication::sendEvent(&project, &entered);
  EXPECT_TRUE(project.hovering());
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(button->toolTip(), "Remove Project");
  EXPECT_EQ(button->geometry().right() + 1, project.geometry().right() + 1 + 5);
  EXPECT_EQ(button->geometry().top(), project.geometry().top() - 6);
  button->click();
  EXPECT_EQ(timers.layout, MenuBarLayout({I::client}, {}));
  EXPECT_EQ(timers.assignments, 1);
  settle();
}

TEST_F(MenuBarDesignerTest, PaletteMenusAddToTheEndOfAList) {
  show(MenuBarLayout({I::project, I::client}, {}));
  for (I item : MenuBarItems::allCases) {
    const QList<QAction*> actions = entry(item).actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Show While a Timer Runs");
    EXPECT_EQ(actions[1]->text(), "Show When No Timer Runs");
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->isEnabled(), !MenuBarItems::needsTimer(item)) << MenuBarItems::rawValue(item);
  }
  entry(I::project).actions()[0]->trigger();
  EXPECT_EQ(timers.layout, MenuBarLayout({I::client, I::project}, {}));
  entry(I::todayMoney).actions()[1]->trigger();
  EXPECT_EQ(timers.layout, MenuBarLayout({I::client, I::project}, {I::todayMoney}));
  // Adding what is already last still assigns the layout, unchanged.
  entry(I::project).actions()[0]->trigger();
  EXPECT_EQ(timers.layout, MenuBarLayout({I::client, I::project}, {I::todayMoney}));
  EXPECT_EQ(timers.assignments, 3);
}

TEST_F(MenuBarDesignerTest, TitlesFollowProfit) {
  show(MenuBarLayout({I::todayMoney}, {I::todayMoney}));
  EXPECT_EQ(entry(I::todayMoney).title(), "Today\u2019s Earnings");
  EXPECT_EQ(chip(true, I::todayMoney).toolTip(), "Today\u2019s Earnings");
  EXPECT_EQ(chip(true, I::todayMoney).text(), "$540");
  timers.values.profit = true;
  timers.values.todayMoney = {{"USD", Decimal(75)}};
  show(timers.layout);
  settle();
  EXPECT_EQ(entry(I::todayMoney).title(), "Today\u2019s Profit");
  EXPECT_EQ(chip(false, I::todayMoney).toolTip(), "Today\u2019s Profit");
  EXPECT_EQ(chip(false, I::todayMoney).text(), "$75");
  EXPECT_EQ(designer.text(I::project, true), "Website refresh");
  EXPECT_EQ(designer.text(I::project, false), "Project");
}

// A drag that ends anywhere but on a strip or the palette must leave nothing behind: a plain-text
// drag from another program afterwards is refused and inserts nothing.
TEST_F(MenuBarDesignerTest, DragEndedOutsideEveryTargetIsForgotten) {
  show(MenuBarLayout({I::client}, {}));
  std::optional<MenuBarDrag> during;
  QString offered;
  designer.setDragRunner([&](QDrag& drag) {
    during = designer.dragging().current;
    offered = drag.mimeData()->text();
    return Qt::IgnoreAction;  // released over nothing, or cancelled
  });
  MenuBarItemLabel& project = entry(I::project);
  const QPointF start(10, 10);
  QMouseEvent press(QEvent::MouseButtonPress, start, project.mapToGlobal(start), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&project, &press);
  const QPointF far(40, 10);
  QMouseEvent drag(QEvent::MouseMove, far, project.mapToGlobal(far), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&project, &drag);
  settle();
  EXPECT_EQ(during, (MenuBarDrag{I::project, std::nullopt}));
  EXPECT_EQ(offered, "Project");
  EXPECT_FALSE(designer.dragging().current);

  const std::unique_ptr<QMimeData> foreign(plainText("Project"));
  EXPECT_FALSE(enter(strip(true), QPoint(20, 16), *foreign).accepted);
  EXPECT_FALSE(drop(strip(true), QPoint(20, 16), *foreign).accepted);
  EXPECT_EQ(timers.layout, MenuBarLayout({I::client}, {}));
  EXPECT_EQ(timers.assignments, 0);
}

TEST_F(MenuBarDesignerTest, ButtonReleasedBeforeTheDragStartsEndsIt) {
  const int& runs = beginClientDrag();
  MenuBarChip& client = chip(true, I::client);
  const QPointF far(40, 3);
  QMouseEvent release(QEvent::MouseButtonRelease, far, client.mapToGlobal(far), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&client, &release);
  settle();
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(designer.dragging().current);
}

// Hiding the designer (its sheet closes) ends what a drag left: a start still queued never runs,
// and no strip or palette keeps a drop indicator for the next showing.
TEST_F(MenuBarDesignerTest, HidingTheDesignerEndsTheDragItLeft) {
  const int& runs = beginClientDrag();
  ASSERT_TRUE(designer.dragging().current);
  const std::unique_ptr<QMimeData> mime(plainText("Client"));
  EXPECT_TRUE(enter(strip(true), QPoint(20, 16), *mime).accepted);
  EXPECT_TRUE(strip(true).hover());
  EXPECT_TRUE(enter(designer.itemPalette(), QPoint(20, 16), *mime).accepted);
  EXPECT_TRUE(designer.itemPalette().removing());

  designer.hide();
  settle();
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(designer.dragging().current);
  EXPECT_FALSE(strip(true).hover());
  EXPECT_FALSE(strip(true).caretX());
  designer.show();
  settle();
  EXPECT_FALSE(strip(true).hover());
  EXPECT_FALSE(designer.itemPalette().removing());
}

// The same through the platform's own drag, which the offscreen platform ends at once.
TEST_F(MenuBarDesignerTest, ChipDragThroughThePlatformIsForgottenWhenItEnds) {
  show(MenuBarLayout({I::client}, {}));
  MenuBarChip& client = chip(true, I::client);
  const QPointF start(3, 3);
  QMouseEvent press(QEvent::MouseButtonPress, start, client.mapToGlobal(start), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&client, &press);
  const QPointF far(40, 3);
  QMouseEvent drag(QEvent::MouseMove, far, client.mapToGlobal(far), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&client, &drag);
  EXPECT_EQ(designer.dragging().current, (MenuBarDrag{I::client, true}));
  settle();
  EXPECT_FALSE(designer.dragging().current);
  const std::unique_ptr<QMimeData> foreign(plainText("Client"));
  EXPECT_FALSE(enter(strip(false), QPoint(20, 16), *foreign).accepted);
  EXPECT_FALSE(enter(designer.itemPalette(), QPoint(20, 16), *foreign).accepted);
}

QPalette darkPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(0x1F, 0x1F, 0x22));
  palette.setColor(QPalette::WindowText, QColor(0xF2, 0xF2, 0xF0));
  palette.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3E));
  palette.setColor(QPalette::ButtonText, QColor(0xF2, 0xF2, 0xF0));
  palette.setColor(QPalette::Base, QColor(0x26, 0x26, 0x2A));
  palette.setColor(QPalette::Text, QColor(0xF2, 0xF2, 0xF0));
  return palette;
}

QPalette lightPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(0xF6, 0xF6, 0xF4));
  palette.setColor(QPalette::WindowText, QColor(0x1C, 0x1C, 0x1A));
  palette.setColor(QPalette::Button, QColor(0xFF, 0xFF, 0xFF));
  palette.setColor(QPalette::ButtonText, QColor(0x1C, 0x1C, 0x1A));
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, QColor(0x1C, 0x1C, 0x1A));
  return palette;
}

// The designer follows the scheme the desktop wishes, also when the wish changes while it is shown:
// every text of both strips, the palette and the hint stays readable.
TEST(MenuBarDesignerContrastTest, EveryTextIsReadableInBothSchemesAndAfterASwitch) {
  FixedAppearancePreference preference(ActivityAppearance::ColorScheme::light);
  const ApplicationPalette palette(preference);
  Timers timers;
  // The idle strip is empty: it shows the sundial alone.
  timers.layout = MenuBarLayout({I::note, I::elapsed}, {});
  QWidget frame;
  frame.setAutoFillBackground(true);
  auto* designer = new MenuBarDesigner(timers.binding, &frame);
  designer->setGeometry(16, 12, 520, 300);
  frame.resize(552, 324);
  frame.show();
  settle();
  for (const auto scheme : {ActivityAppearance::ColorScheme::light, ActivityAppearance::ColorScheme::dark,
                            ActivityAppearance::ColorScheme::light}) {
    preference.setColorScheme(scheme);
    settle();
    testing::expectReadable(
        frame, scheme == ActivityAppearance::ColorScheme::dark ? "dark designer" : "light designer",
        {QStringLiteral("Only the sundial")});
  }
}

TEST(MenuBarDesignerScreenshotTest, Screenshots) {
  const QString folder = qEnvironmentVariable("TALLYVANE_SCREENSHOTS");
  if (folder.isEmpty()) {
    GTEST_SKIP() << "set TALLYVANE_SCREENSHOTS to a folder to save the designer";
  }
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const std::unique_ptr<QMimeData> mime(plainText("Project"));
  for (const auto& [name, palette] :
       {std::pair{"designer", lightPalette()}, std::pair{"designer-dark", darkPalette()}}) {
    Timers timers;
    timers.layout = MenuBarLayout({I::note, I::elapsed}, {});
    QWidget frame;
    frame.setPalette(palette);
    frame.setAutoFillBackground(true);
    auto* designer = new MenuBarDesigner(timers.binding, &frame);
    designer->setGeometry(16, 12, 520, 300);
    frame.resize(552, 324);
    frame.show();
    settle();
    const int height = designer->heightForWidth(520);
    ASSERT_GT(height, 0);
    frame.resize(552, height + 24);
    designer->resize(520, height);
    settle();
    // The pointer over a chip, and an item that needs a timer held over the idle strip.
    MenuBarChip& elapsed = *designer->strip(true).chips().back();
    QEnterEvent hovered(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(&elapsed, &hovered);
    designer->dragging().current = MenuBarDrag{I::project, std::nullopt};
    enter(designer->strip(false), QPoint(120, 16), *mime);
    move(designer->strip(false), QPoint(130, 16), *mime);
    settle();
    ASSERT_TRUE(frame.grab().save(QDir(folder).filePath(QString(name) + ".png")));
  }
  // A chip and a palette item reached by Tab.
  for (const auto& [name, palette] :
       {std::pair{"designer-focus", lightPalette()}, std::pair{"designer-focus-dark", darkPalette()}}) {
    Timers timers;
    timers.layout = MenuBarLayout({I::note, I::elapsed}, {});
    QWidget frame;
    frame.setPalette(palette);
    frame.setAutoFillBackground(true);
    auto* designer = new MenuBarDesigner(timers.binding, &frame);
    frame.resize(552, 324);
    frame.show();
    settle();
    const int height = designer->heightForWidth(520);
    frame.resize(552, height + 24);
    designer->setGeometry(16, 12, 520, height);
    frame.activateWindow();
    QApplication::setActiveWindow(&frame);
    settle();
    for (const auto& [which, focused] :
         {std::pair{"-chip", static_cast<QWidget*>(designer->strip(true).chips().front())},
          std::pair{"-item", static_cast<QWidget*>(designer->itemPalette().labels().front())}}) {
      focused->setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(focused->hasFocus()) << name << which;
      settle();
      ASSERT_TRUE(frame.grab().save(
          QDir(folder).filePath(QString(name).replace("focus", QString("focus") + which) + ".png")));
    }
  }
  QLocale::setDefault(QLocale::c());
}

}  // namespace
}  // namespace tallyvane
