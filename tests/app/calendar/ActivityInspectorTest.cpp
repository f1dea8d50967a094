#include "app/calendar/ActivityInspector.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

#include "CalendarViewFixture.h"
#include "app/calendar/CalendarLaneBinding.h"
#include "app/calendar/InspectorHost.h"
#include "app/calendar/SessionCardStyle.h"
#include "app/calendar/TimeEntryInspector.h"
#include "app/style/ActivityPalette.h"
#include "support/app/PlainTextAudit.h"

namespace tallyvane {
namespace {

using testing::berlin;
using testing::local;

class ActivityInspectorTest : public testing::CalendarViewFixture {
 protected:
  ActivityInspector* inspector() const { return view->activityInspector(); }

  void select(std::size_t index) {
    controller->clickCard(controller->day().blocks().at(index).id());
    executor.runUntilIdle();
  }

  // Confirms the deletion of the selected activity; the source holds its answer.
  void deleteHeld() {
    // The lane's binding fills the alert's buttons, as in the window.
    new CalendarLaneBinding(*view, preference);
    controller->setConfirmingDeletion(true);
    auto* alert = view->findChild<QMessageBox*>();
    ASSERT_NE(alert, nullptr);
    for (QAbstractButton* button : alert->buttons()) {
      if (button->text() == "Delete") {
        button->click();
      }
    }
    executor.runUntilIdle();
    ASSERT_EQ(source.deleteActivityCalls.size(), 1U);
  }
};

TEST_F(ActivityInspectorTest, SectionsFollowWhatTheBlockHolds) {
  setSessions(busyDay());
  open();
  const ActivityDay::Block base = controller->day().blocks().at(1);
  const struct {
    const char* name;
    std::function<void(ActivityDay::Block&)> change;
    QStringList sections;
    QString summary;
  } cases[] = {
      {"a summary, no projects",
       [](ActivityDay::Block&) {},
       {"Summary", "Apps", "Actions"},
       "Fixed flaky sync tests in the client."},
      {"no summary yet",
       [](ActivityDay::Block& b) {
         b.summary.reset();
         b.projects = {"Website", "Client portal"};
       },
       {"Summary", "Projects", "Apps", "Actions"},
       "Tallyvane is still organizing this activity."},
      {"an empty summary", [](ActivityDay::Block& b) { b.summary = ""; }, {"Summary", "Apps", "Actions"}, ""},
      {"no applications",
       [](ActivityDay::Block& b) { b.apps.clear(); },
       {"Summary", "Actions"},
       "Fixed flaky sync tests in the client."},
  };
  for (const auto& c : cases) {
    ActivityDay::Block block = base;
    c.change(block);
    ActivityInspector shown(controller->text(), {}, {[] {}, [] {}});
    shown.setModel({block, false, std::nullopt}, preference.appearance(shown.palette()));
    EXPECT_EQ(shown.sectionTitles(), c.sections) << c.name;
    EXPECT_EQ(shown.sectionText("Summary"), c.summary) << c.name;
    if (c.sections.contains("Projects")) {
      EXPECT_EQ(shown.sectionText("Projects"), "Website · Client portal");
    }
    EXPECT_EQ(shown.title().textFormat(), Qt::PlainText);
    EXPECT_TRUE(shown.title().textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
  }

  ActivityDay::Block unknown = base;
  unknown.category = "unknown";
  ActivityInspector shown(controller->text(), {}, {[] {}, [] {}});
  shown.setModel({unknown, false, std::nullopt}, preference.appearance(shown.palette()));
  EXPECT_EQ(shown.categoryLabel().text(), "Other activity");
  EXPECT_EQ(shown.categoryColour(), ActivityPalette::color("unknown"));
  EXPECT_EQ(testing::plain(shown.timeLine().text().toStdString()), "9:00 – 9:50 AM · 50 min");
}

// Each application pill names its application and time in its tooltip and its accessible name;
// titles, summaries, projects and application names from outside show as written.
TEST_F(ActivityInspectorTest, PillsGiveTheirTimeAndTextFromOutsideShowsAsWritten) {
  setSessions(busyDay());
  open();
  ActivityDay::Block block = controller->day().blocks().at(1);
  const std::string outside = testing::outsideText;
  block.title = outside;
  block.summary = outside;
  block.projects = {outside};
  block.apps = {{"Editor", std::nullopt, 3000}, {outside, std::nullopt, 90}};
  ActivityInspector shown(controller->text(), {}, {[] {}, [] {}});
  shown.setModel({block, false, std::nullopt}, preference.appearance(shown.palette()));
  std::vector<std::string> pills;
  for (const QWidget* pill : shown.findChildren<QWidget*>(QString::fromStdString("Editor"))) {
    pills.push_back((pill->accessibleName() + " | " + pill->accessibleDescription()).toStdString());
    EXPECT_TRUE(pill->toolTip().contains("Editor \u00b7 50 min")) << pill->toolTip().toStdString();
  }
  EXPECT_EQ(pills, std::vector<std::string>{"Editor, 50 min | Editor \u00b7 50 min"});
  EXPECT_EQ(shown.findChildren<QWidget*>(QString::fromStdString(outside)).size(), 1);
  EXPECT_EQ(testing::plainTextFaults(shown), std::vector<std::string>{});
}

TEST_F(ActivityInspectorTest, AnotherCardSwapsTheContentAndTheCloseButtonCloses) {
  setSessions(busyDay());
  open();
  select(0);
  ASSERT_NE(inspector(), nullptr);
  EXPECT_EQ(inspector()->title().text(), "Reviewed the quarterly roadmap");
  EXPECT_EQ(inspector()->closeButton().accessibleName(), "Close activity details");
  select(1);
  EXPECT_TRUE(view->inspectorHost().isOpen());
  EXPECT_EQ(view->inspectorHost().content(), inspector()) << "switched, never closed in between";
  EXPECT_EQ(inspector()->title().text(), "Fixed flaky sync tests in the client");

  QTest::mouseClick(&inspector()->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(controller->lane().selectedID);
  EXPECT_FALSE(view->inspectorHost().isOpen());
}

TEST_F(ActivityInspectorTest, AnotherCardKeepsTheInspectorAndChangesWhatItShows) {
  setSessions(busyDay());
  open();
  select(1);
  ActivityInspector* first = inspector();
  ASSERT_NE(first, nullptr);
  const ActivityDay::Block base = controller->day().blocks().at(1);
  ActivityDay::Block planned = base;
  planned.summary.reset();
  planned.projects = {"Website", "Client portal"};
  ActivityDay::Block bare = base;
  bare.apps.clear();
  bare.title = "Standup";
  // One inspector through blocks of every shape, each after another: sections come and go.
  const struct {
    const ActivityDay::Block* block;
    QStringList sections;
    QString summary;
  } steps[] = {
      {&planned, {"Summary", "Projects", "Apps", "Actions"}, "Tallyvane is still organizing this activity."},
      {&bare, {"Summary", "Actions"}, "Fixed flaky sync tests in the client."},
      {&base, {"Summary", "Apps", "Actions"}, "Fixed flaky sync tests in the client."},
  };
  ActivityInspector shown(controller->text(), {}, {[] {}, [] {}});
  for (const auto& step : steps) {
    shown.setModel({*step.block, false, std::nullopt}, preference.appearance(shown.palette()));
    EXPECT_EQ(shown.sectionTitles(), step.sections) << step.block->title;
    EXPECT_EQ(shown.sectionText("Summary"), step.summary) << step.block->title;
    EXPECT_EQ(shown.title().text().toStdString(), step.block->title);
  }
  EXPECT_EQ(shown.sectionText("Projects"), "") << "a hidden section has no text";

  for (const std::size_t index : {std::size_t{2}, std::size_t{0}, std::size_t{4}}) {
    select(index);
    EXPECT_EQ(inspector(), first) << "the same inspector for every activity";
    EXPECT_EQ(inspector()->title().text().toStdString(), controller->day().blocks().at(index).title);
  }
  controller->closeInspector();
  executor.runUntilIdle();
  select(3);
  EXPECT_EQ(view->inspectorHost().content(), inspector());
  EXPECT_TRUE(view->inspectorHost().isOpen()) << "reopened, whether or not it had gone";
}

// Another activity gives the capsules the inspector holds its own applications, icons and times, and
// its category to the pill: a capsule is made only for a longer list than the one shown, so the
// inspector is not laid out again for every new capsule.
TEST_F(ActivityInspectorTest, AnotherActivityKeepsTheCapsulesAndShowsOnlyItsOwn) {
  setSessions(busyDay());
  open();
  const ActivityDay::Block base = controller->day().blocks().at(1);
  QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::red);
  const auto iconOf = [&icon](const std::optional<std::string>& identity) {
    return identity == "org.example.Editor" ? icon : QImage();
  };
  ActivityInspector shown(controller->text(), iconOf, {[] {}, [] {}});
  const auto capsule = [&shown](const char* name) {
    const QList<QWidget*> found = shown.findChildren<QWidget*>(QString::fromUtf8(name));
    return found.size() == 1 ? found.front() : nullptr;
  };
  const struct {
    std::string category;
    std::vector<ActivityDay::Block::App> apps;
    QString names;  // the section's texts: an icon's label has none
  } steps[] = {
      {"development", {{"Editor", "org.example.Editor", 3000}, {"Mail", std::nullopt, 60}}, "\nEditor\nMail"},
      {"meetings", {{"Meet", std::nullopt, 600}}, "Meet"},
      {"design",
       {{"Sketch", std::nullopt, 900}, {"Editor", "org.example.Editor", 120}, {"Chat", std::nullopt, 30}},
       "Sketch\n\nEditor\nChat"},
      {"unknown", {}, ""},
      {"planning", {{"Notes", std::nullopt, 1500}}, "Notes"},
  };
  QWidget* first = nullptr;
  bool emptied = false;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.category);
    ActivityDay::Block block = base;
    block.category = step.category;
    block.apps = step.apps;
    shown.setModel({block, false, std::nullopt}, preference.appearance(shown.palette()));
    EXPECT_EQ(shown.sectionText("Apps"), step.names);
    EXPECT_EQ(shown.categoryLabel().text().toStdString(), SessionCardStyle::categoryLabel(step.category));
    EXPECT_EQ(shown.categoryColour(), ActivityPalette::color(step.category));
    for (const ActivityDay::Block::App& app : step.apps) {
      QWidget* pill = capsule(app.name.c_str());
      ASSERT_NE(pill, nullptr) << app.name;
      EXPECT_EQ(pill->accessibleName().toStdString(),
                app.name + ", " + controller->text().duration(app.seconds));
      const QList<QLabel*> labels = pill->findChildren<QLabel*>();
      const bool iconShown = std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return !label->isHidden() && !label->pixmap().isNull();
      });
      EXPECT_EQ(iconShown, app.bundleIdentifier.has_value()) << app.name;
    }
    // Until an activity without applications, the first capsule is the same widget.
    if (first == nullptr) {
      first = capsule(step.apps.front().name.c_str());
    } else if (!step.apps.empty() && !emptied) {
      EXPECT_EQ(capsule(step.apps.front().name.c_str()), first) << "the first capsule is kept";
    }
    emptied = emptied || step.apps.empty();
  }
}

// The wrapped texts' heights for a width follow their text: a longer title that wraps onto more
// lines asks for more height at the same width, and a shorter one for less again.
TEST_F(ActivityInspectorTest, WrappedTextsAskForTheHeightOfTheirCurrentText) {
  setSessions(busyDay());
  open();
  ActivityDay::Block block = controller->day().blocks().at(1);
  ActivityInspector shown(controller->text(), {}, {[] {}, [] {}});
  const auto expected = [](const QLabel& label, int width) {
    QLabel plain;
    plain.setFont(label.font());
    plain.setTextFormat(Qt::PlainText);
    plain.setWordWrap(true);
    plain.setTextInteractionFlags(label.textInteractionFlags());
    plain.setText(label.text());
    return plain.heightForWidth(width);
  };
  const std::string titles[] = {
      "Standup", "Reviewed the release notes and the sync tests with the team, twice", "Standup"};
  for (const std::string& title : titles) {
    block.title = title;
    block.summary = title + " " + title;
    shown.setModel({block, false, std::nullopt}, preference.appearance(shown.palette()));
    const QString summary = QString::fromStdString(*block.summary);
    const auto labels = shown.findChildren<QLabel*>();
    const auto found = std::find_if(labels.begin(), labels.end(),
                                    [&](const QLabel* label) { return label->text() == summary; });
    ASSERT_NE(found, labels.end());
    for (const int width : {120, 300}) {
      EXPECT_EQ(shown.title().heightForWidth(width), expected(shown.title(), width)) << title << " " << width;
      EXPECT_EQ((*found)->heightForWidth(width), expected(**found, width)) << title << " " << width;
    }
  }
}

TEST_F(ActivityInspectorTest, AHeldDeletionDisablesTheControlsAndEscape) {
  preference.setReduceMotion(true);
  setSessions(busyDay());
  open();
  select(2);
  deleteHeld();
  ASSERT_NE(inspector(), nullptr);
  EXPECT_FALSE(inspector()->closeButton().isEnabled());
  EXPECT_FALSE(inspector()->deleteButton().isEnabled());
  EXPECT_TRUE(inspector()->progress().isVisible());
  EXPECT_EQ(inspector()->progress().accessibleName(), "Deleting activity");

  QTest::keyClick(view.get(), Qt::Key_Escape);
  inspector()->closeButton().click();
  executor.runUntilIdle();
  EXPECT_TRUE(controller->lane().selectedID) << "nothing closes the inspector during a deletion";
  EXPECT_TRUE(view->inspectorHost().isOpen());

  source.deleteActivityCalls.back().held->fail(std::make_exception_ptr(std::runtime_error("offline")));
  executor.runUntilIdle();
  ASSERT_NE(inspector(), nullptr) << "a failed deletion keeps the inspector";
  EXPECT_TRUE(inspector()->errorLabel().isVisible());
  EXPECT_FALSE(inspector()->errorLabel().text().isEmpty());
  EXPECT_TRUE(inspector()->deleteButton().isEnabled());
  EXPECT_FALSE(inspector()->progress().isVisible());
}

TEST_F(ActivityInspectorTest, ABlockThatLeavesTheModelAndComesBackShowsAgain) {
  setSessions(busyDay());
  open();
  select(3);
  const Uuid chosen = *controller->lane().selectedID;
  std::vector<testing::SessionSpec> fewer = busyDay();
  fewer.erase(fewer.begin() + 3);
  setSessions(fewer);
  EXPECT_EQ(inspector(), nullptr);
  EXPECT_FALSE(view->inspectorHost().isOpen());
  EXPECT_EQ(controller->lane().selectedID, chosen) << "the selection waits";

  setSessions(busyDay());
  ASSERT_NE(inspector(), nullptr);
  EXPECT_EQ(inspector()->title().text(), "Answered support mail");
}

}  // namespace
}  // namespace tallyvane
