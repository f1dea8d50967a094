#include "app/timers/StartTimerView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "StartTimerChoices.h"

#include "app/runtime/ManualExecutor.h"
#include "app/style/AppearancePreference.h"
#include "app/style/ApplicationPalette.h"
#include "support/app/FakeStartTimerSource.h"
#include "support/app/PlainTextAudit.h"
#include "support/app/TextContrast.h"

namespace tallyvane {
namespace {

using testing::FakeStartTimerSource;

using testing::acme;
using testing::globex;
using testing::retainer;
using testing::website;
const ProjectChoice audit{"p-audit", "c-globex", "Audit", "hourly"};
const ProjectChoice rollout{"p-rollout", "c-globex", "Rollout", "hourly"};

RunningTimer runningOn(const ClientChoice& client, const ProjectChoice& project,
                       std::optional<std::string> workspace = std::nullopt) {
  RunningTimer timer;
  timer.id = "t-1";
  timer.clientId = client.id;
  timer.clientName = client.name;
  timer.projectId = project.id;
  timer.projectName = project.name;
  timer.workspaceId = std::move(workspace);
  return timer;
}

class StartTimerViewTest : public ::testing::Test {
 protected:
  rt::ManualExecutor executor;
  FakeStartTimerSource source;
  rt::TaskScope starts{executor};
  std::unique_ptr<StartTimerView> view = std::make_unique<StartTimerView>(source, starts);

  QComboBox* clientPicker() const { return view->findChild<QComboBox*>("client"); }
  QComboBox* projectPicker() const { return view->findChild<QComboBox*>("project"); }
  QLineEdit* description() const { return view->findChild<QLineEdit*>("description"); }
  QAbstractButton* billable() const { return view->findChild<QAbstractButton*>("billable"); }
  QPushButton* startButton() const { return view->findChild<QPushButton*>("start"); }
  QLabel* notice() const { return view->findChild<QLabel*>("notice"); }
  QLabel* noticeIcon() const { return view->findChild<QLabel*>("noticeIcon"); }

  static QStringList rows(const QComboBox* picker) {
    QStringList texts;
    for (int index = 0; index < picker->count(); ++index) {
      texts << picker->itemText(index);
    }
    return texts;
  }

  void open() {
    view->show();
    executor.runUntilIdle();
  }

  void answerClients(std::vector<ClientChoice> clients, std::size_t call = 0) {
    source.clientCalls.at(call).held->answer(std::move(clients));
    executor.runUntilIdle();
  }

  void answerProjects(std::vector<ProjectChoice> projects, std::size_t call = 0) {
    source.projectCalls.at(call).held->answer(std::move(projects));
    executor.runUntilIdle();
  }

  // Opens the window and loads Acme with its two projects.
  void openLoaded() {
    open();
    answerClients({acme, globex});
    answerProjects({website, retainer});
  }

  void press(QWidget* widget, Qt::Key key) {
    QTest::keyClick(widget, key);
    executor.runUntilIdle();
  }
};

TEST_F(StartTimerViewTest, OpensLoadingAndLandsOnTheRunningTimersClientAndProject) {
  source.setTimer(runningOn(globex, rollout));
  open();
  EXPECT_EQ(view->objectName(), "start-timer");
  EXPECT_EQ(view->windowTitle(), "Start Timer");
  EXPECT_EQ(view->width(), 440);
  EXPECT_EQ(rows(clientPicker()), QStringList{"Loading\u2026"});
  EXPECT_EQ(rows(projectPicker()), QStringList{"Loading\u2026"});
  EXPECT_FALSE(clientPicker()->isEnabled());
  EXPECT_FALSE(projectPicker()->isEnabled());
  EXPECT_TRUE(billable()->isChecked());
  EXPECT_FALSE(billable()->isEnabled());
  EXPECT_FALSE(startButton()->isEnabled());
  EXPECT_EQ(description()->placeholderText(), "What are you working on?");
  ASSERT_EQ(source.clientCalls.size(), 1u);
  EXPECT_TRUE(source.projectCalls.empty()) << "no client is chosen yet";

  answerClients({acme, globex});
  EXPECT_EQ(rows(clientPicker()), (QStringList{"Acme", "Globex"}));
  EXPECT_EQ(clientPicker()->currentText(), "Globex");
  ASSERT_EQ(source.projectCalls.size(), 1u);
  EXPECT_EQ(source.projectCalls[0].clientID, "c-globex");
  EXPECT_EQ(rows(projectPicker()), QStringList{"Loading\u2026"});

  answerProjects({audit, rollout});
  EXPECT_EQ(projectPicker()->currentText(), "Rollout");
  EXPECT_TRUE(projectPicker()->isEnabled());
  EXPECT_TRUE(startButton()->isEnabled());
  EXPECT_EQ(startButton()->text(), "Start Timer");
}

TEST_F(StartTimerViewTest, PickingAnotherClientLandsOnItsFirstProjectAndTheBillableChoiceSurvives) {
  openLoaded();
  QTest::mouseClick(billable(), Qt::LeftButton);
  EXPECT_FALSE(billable()->isChecked()) << "the user turned billable off on an hourly project";

  press(projectPicker(), Qt::Key_Down);  // Retainer: records no billable time
  EXPECT_EQ(projectPicker()->currentText(), "Retainer");
  EXPECT_FALSE(billable()->isChecked());
  EXPECT_FALSE(billable()->isEnabled());
  EXPECT_EQ(billable()->toolTip(), "This project doesn\u2019t record billable time.");
  press(projectPicker(), Qt::Key_Up);
  EXPECT_FALSE(billable()->isChecked()) << "back on an hourly project the user's choice shows again";
  EXPECT_TRUE(billable()->isEnabled());
  QTest::mouseClick(billable(), Qt::LeftButton);
  EXPECT_TRUE(billable()->isChecked());

  press(clientPicker(), Qt::Key_Down);
  EXPECT_EQ(clientPicker()->currentText(), "Globex");
  ASSERT_EQ(source.projectCalls.size(), 2u);
  EXPECT_EQ(source.projectCalls[1].clientID, "c-globex");
  EXPECT_EQ(projectPicker()->currentText(), "Website") << "the old list stays while the new one loads";
  answerProjects({audit, rollout}, 1);
  EXPECT_EQ(projectPicker()->currentText(), "Audit");
  EXPECT_TRUE(billable()->isChecked());
  EXPECT_TRUE(billable()->toolTip().isEmpty());
}

TEST_F(StartTimerViewTest, ReturnStartsOnceAndASuccessfulStartClosesTheWindow) {
  openLoaded();
  QTest::keyClicks(description(), "Homepage & footer");
  press(description(), Qt::Key_Return);
  press(description(), Qt::Key_Return);
  press(view.get(), Qt::Key_Enter);
  QTest::mouseClick(startButton(), Qt::LeftButton);
  executor.runUntilIdle();
  ASSERT_EQ(source.startCalls.size(), 1u);
  const auto& call = source.startCalls[0];
  EXPECT_EQ(call.projectId, "p-website");
  EXPECT_EQ(call.projectName, "Website");
  EXPECT_EQ(call.clientId, "c-acme");
  EXPECT_EQ(call.clientName, "Acme");
  EXPECT_TRUE(call.billable);
  EXPECT_EQ(call.note, "Homepage & footer");
  EXPECT_EQ(startButton()->text(), "Starting\u2026");
  EXPECT_FALSE(startButton()->isEnabled());
  EXPECT_TRUE(clientPicker()->isEnabled()) << "the other controls stay usable";

  call.held->answer(std::nullopt);
  executor.runUntilIdle();
  EXPECT_FALSE(view->isVisible());
  EXPECT_FALSE(view->form().starting);
}

TEST_F(StartTimerViewTest, AFailedStartKeepsTheWindowOpenWithTheErrorAndTheChoices) {
  openLoaded();
  QTest::mouseClick(startButton(), Qt::LeftButton);
  executor.runUntilIdle();
  ASSERT_EQ(source.startCalls.size(), 1u);
  source.startCalls[0].held->answer(std::string("That project was archived. Choose another project."));
  executor.runUntilIdle();
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(notice()->text(), "That project was archived. Choose another project.");
  EXPECT_TRUE(noticeIcon()->isVisibleTo(view.get()));
  EXPECT_EQ(projectPicker()->currentText(), "Website");
  EXPECT_EQ(startButton()->text(), "Start Timer");
  EXPECT_TRUE(startButton()->isEnabled());

  press(description(), Qt::Key_Return);
  ASSERT_EQ(source.startCalls.size(), 2u) << "the user can try again";
  EXPECT_TRUE(notice()->text().isEmpty()) << "a new start clears the error";
}

TEST_F(StartTimerViewTest, ClosingOrDestroyingTheWindowLeavesAStartRunning) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "closed");
    source.clientCalls.clear();
    source.projectCalls.clear();
    source.startCalls.clear();
    view = std::make_unique<StartTimerView>(source, starts);
    openLoaded();
    press(description(), Qt::Key_Return);
    ASSERT_EQ(source.startCalls.size(), 1u);
    if (destroy) {
      view.reset();
    } else {
      press(view.get(), Qt::Key_Escape);
      EXPECT_FALSE(view->isVisible());
    }
    EXPECT_EQ(starts.size(), 1u) << "the start still runs";
    source.startCalls[0].held->answer(std::string("Couldn\u2019t start the timer."));
    executor.runUntilIdle();
    EXPECT_EQ(starts.size(), 0u);
    if (!destroy) {
      EXPECT_FALSE(view->form().starting);
      EXPECT_EQ(view->form().error, "Couldn\u2019t start the timer.");
    }
  }
}

TEST_F(StartTimerViewTest, OnlyTheNewestClientLoadIsApplied) {
  open();
  source.connectAgain();
  source.connectAgain();
  executor.runUntilIdle();
  ASSERT_EQ(source.clientCalls.size(), 3u);

  source.clientCalls[0].held->fail(std::make_exception_ptr(std::runtime_error("offline")));
  source.clientCalls[1].held->answer({acme});
  executor.runUntilIdle();
  EXPECT_EQ(view->form().error, std::nullopt) << "a superseded failure reports nothing";
  EXPECT_TRUE(view->form().loadingClients) << "the newest load still runs";
  EXPECT_EQ(rows(clientPicker()), QStringList{"Loading\u2026"}) << "a superseded list is dropped";

  answerClients({globex}, 2);
  EXPECT_EQ(rows(clientPicker()), QStringList{"Globex"});
  EXPECT_FALSE(view->form().loadingClients);

  source.connectAgain();
  executor.runUntilIdle();
  source.clientCalls[3].held->fail(std::make_exception_ptr(std::runtime_error("offline")));
  executor.runUntilIdle();
  EXPECT_EQ(notice()->text(), "Couldn\u2019t load your clients. Check your connection and try again.");
  EXPECT_EQ(rows(clientPicker()), QStringList{"Globex"}) << "a failed load keeps the list";
}

TEST_F(StartTimerViewTest, OnlyTheNewestProjectLoadIsApplied) {
  open();
  answerClients({acme, globex});
  ASSERT_EQ(source.projectCalls.size(), 1u);
  press(clientPicker(), Qt::Key_Down);
  ASSERT_EQ(source.projectCalls.size(), 2u);

  source.projectCalls[0].held->fail(std::make_exception_ptr(std::runtime_error("offline")));
  executor.runUntilIdle();
  EXPECT_EQ(view->form().error, std::nullopt);
  EXPECT_TRUE(view->form().loadingProjects) << "Globex's projects still load";
  EXPECT_EQ(rows(projectPicker()), QStringList{"Loading\u2026"});

  source.projectCalls[1].held->fail(std::make_exception_ptr(std::runtime_error("offline")));
  executor.runUntilIdle();
  EXPECT_EQ(notice()->text(), "Couldn\u2019t load projects. Check your connection and try again.");
  EXPECT_EQ(rows(projectPicker()), QStringList{"No projects"});
  EXPECT_FALSE(startButton()->isEnabled());
}

TEST_F(StartTimerViewTest, TheFooterShowsOneNotice) {
  const struct {
    const char* name;
    std::optional<RunningTimer> timer;
    std::optional<std::string> workspaceID;
    std::vector<ClientChoice> clients;
    QString text;
    bool icon;
  } cases[] = {
      {"no timer", std::nullopt, "w-studio", {acme}, "", false},
      {"timer here",
       runningOn(acme, website, "w-studio"),
       "w-studio",
       {acme},
       "Starting replaces your running timer.",
       false},
      {"timer elsewhere",
       runningOn(acme, website, "w-home"),
       "w-studio",
       {acme},
       "Starts in Studio and stops your timer in Home.",
       true},
      {"current workspace unknown",
       runningOn(acme, website, "w-home"),
       std::nullopt,
       {acme},
       "Starting stops your timer in Home.",
       true},
      {"an error hides the others",
       runningOn(acme, website, "w-home"),
       "w-studio",
       {},
       "Add a client and project in Tallyvane to start timers.",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    source.clientCalls.clear();
    source.projectCalls.clear();
    source.setTimer(c.timer);
    source.setWorkspaces({{"w-home", "Home", "owner"}, {"w-studio", "Studio", "member"}}, c.workspaceID);
    view = std::make_unique<StartTimerView>(source, starts);
    open();
    answerClients(c.clients);
    EXPECT_EQ(notice()->text(), c.text);
    EXPECT_EQ(notice()->textFormat(), Qt::PlainText);
    EXPECT_EQ(noticeIcon()->isVisibleTo(view.get()), c.icon);
  }
}

TEST_F(StartTimerViewTest, NamesFromTheServiceAreShownAsPlainText) {
  const ClientChoice marked{"c-marked", "<b>R&D</b>"};
  open();
  answerClients({marked});
  answerProjects({});
  EXPECT_EQ(clientPicker()->currentText(), "<b>R&D</b>");
  EXPECT_EQ(notice()->text(), "You have no active projects for <b>R&D</b>.");
  EXPECT_EQ(notice()->textFormat(), Qt::PlainText);
  EXPECT_EQ(rows(projectPicker()), QStringList{"No projects"});
  EXPECT_FALSE(projectPicker()->isEnabled());
  EXPECT_FALSE(startButton()->isEnabled());
}

// Clients, projects and workspace names from outside, in the pickers and the notice, with the
// timer running in another workspace: every text of the window shows them as written.
TEST_F(StartTimerViewTest, EveryTextFromOutsideShowsAsWritten) {
  const std::string outside = testing::outsideText;
  const ClientChoice client{"c-outside", outside};
  const ProjectChoice project{"p-outside", "c-outside", outside, "hourly"};
  source.setTimer(runningOn(client, project, "w-home"));
  source.setWorkspaces({{"w-home", outside, "owner"}, {"w-studio", outside + " 2", "member"}}, "w-studio");
  open();
  answerClients({client});
  answerProjects({project});
  ASSERT_FALSE(notice()->text().isEmpty());
  EXPECT_EQ(testing::plainTextFaults(*view), std::vector<std::string>{});
}

TEST_F(StartTimerViewTest, NothingStartsWhileTheControllerIsBusyOrWithoutAProject) {
  open();
  answerClients({acme});
  press(description(), Qt::Key_Return);
  EXPECT_TRUE(source.startCalls.empty()) << "no project yet";
  answerProjects({website});

  source.setBusy(true);
  EXPECT_FALSE(startButton()->isEnabled());
  press(description(), Qt::Key_Return);
  EXPECT_TRUE(source.startCalls.empty());
  source.setBusy(false);
  EXPECT_TRUE(startButton()->isEnabled());
}

TEST_F(StartTimerViewTest, EscapeClosesTheWindowAndStopsItsLoadsAndReopeningLoadsAgain) {
  open();
  press(view.get(), Qt::Key_Escape);
  EXPECT_FALSE(view->isVisible());
  source.clientCalls[0].held->answer({acme});
  executor.runUntilIdle();
  EXPECT_TRUE(view->form().clients.empty()) << "a load of a closed window is dropped";

  open();
  ASSERT_EQ(source.clientCalls.size(), 2u);
  answerClients({acme}, 1);
  EXPECT_EQ(clientPicker()->currentText(), "Acme");
  view->findChild<QPushButton*>("cancel")->click();
  EXPECT_FALSE(view->isVisible());
}

// In the scheme the desktop wishes, and after a switch while the window is shown, every text of
// the window, its lists included, stays readable.
TEST_F(StartTimerViewTest, EveryTextIsReadableInBothSchemes) {
  FixedAppearancePreference preference(ActivityAppearance::ColorScheme::light);
  const ApplicationPalette palette(preference);
  source.setTimer(runningOn(globex, rollout, "w-home"));
  source.setWorkspaces({{"w-home", "Home", "owner"}, {"w-studio", "Northwind Studio", "member"}}, "w-studio");
  view = std::make_unique<StartTimerView>(source, starts);
  open();
  answerClients({acme, globex});
  answerProjects({audit, rollout});
  QTest::keyClicks(description(), "Quarterly rollout review");
  executor.runUntilIdle();
  testing::expectReadable(*view, "light start timer");
  testing::expectWhole(*view, "light start timer");
  preference.setColorScheme(ActivityAppearance::ColorScheme::dark);
  testing::expectReadable(*view, "dark start timer");
  testing::expectWhole(*view, "dark start timer");
}

TEST_F(StartTimerViewTest, Screenshots) {
  const QString folder = qEnvironmentVariable("TALLYVANE_SCREENSHOTS");
  if (folder.isEmpty()) {
    GTEST_SKIP() << "set TALLYVANE_SCREENSHOTS to a folder to save the window";
  }
  // As users see it: the desktop's wish over the toolkit's own light palette.
  FixedAppearancePreference preference;
  const ApplicationPalette palette(preference);
  const struct {
    const char* file;
    ActivityAppearance::ColorScheme scheme;
  } schemes[] = {{"start-timer.png", ActivityAppearance::ColorScheme::light},
                 {"start-timer-dark.png", ActivityAppearance::ColorScheme::dark}};
  for (const auto& scheme : schemes) {
    preference.setColorScheme(scheme.scheme);
    source.clientCalls.clear();
    source.projectCalls.clear();
    source.setTimer(runningOn(globex, rollout, "w-home"));
    source.setWorkspaces({{"w-home", "Home", "owner"}, {"w-studio", "Northwind Studio", "member"}},
                         "w-studio");
    view = std::make_unique<StartTimerView>(source, starts);
    open();
    answerClients({acme, globex});
    answerProjects({audit, rollout});
    QTest::keyClicks(description(), "Quarterly rollout review");
    executor.runUntilIdle();
    const QImage image = view->grab().toImage();
    ASSERT_TRUE(image.save(QDir(folder).filePath(QString::fromLatin1(scheme.file))));
  }
}

}  // namespace
}  // namespace tallyvane
