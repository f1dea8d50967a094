#include "app/timers/StartTimerForm.h"

#include <gtest/gtest.h>

#include "StartTimerChoices.h"

namespace tallyvane {
namespace {

using testing::acme;
using testing::globex;
using testing::retainer;
using testing::website;

const ProjectChoice support{"p-support", "c-acme", "Support", "Hourly"};

RunningTimer runningOn(const std::string& client, const std::string& project) {
  RunningTimer timer;
  timer.id = "t-1";
  timer.clientId = client;
  timer.projectId = project;
  return timer;
}

RecentTimer recentOn(const std::string& client, const std::string& project) {
  RecentTimer recent;
  recent.id = "r-1";
  recent.clientId = client;
  recent.projectId = project;
  return recent;
}

// A form with both lists loaded and the first client and project chosen.
StartTimerForm loaded(std::vector<ProjectChoice> projects = {website, retainer}) {
  StartTimerForm form;
  form.applyClients({acme, globex}, std::nullopt);
  form.applyProjects(form.clientID, std::move(projects), std::nullopt);
  return form;
}

TEST(StartTimerFormTest, PreselectsTheRunningTimerElseTheMostRecentElseTheFirstEntry) {
  const struct {
    const char* name;
    std::optional<RunningTimer> timer;
    std::vector<RecentTimer> recent;
    std::string client;
    std::string project;
  } cases[] = {
      {"running timer wins over recent",
       runningOn("c-acme", "p-retainer"),
       {recentOn("c-globex", "p-x")},
       "c-acme",
       "p-retainer"},
      {"most recent timer",
       std::nullopt,
       {recentOn("c-acme", "p-retainer"), recentOn("c-globex", "p-x")},
       "c-acme",
       "p-retainer"},
      {"neither", std::nullopt, {}, "c-acme", "p-website"},
      {"running elsewhere, client not listed", runningOn("c-other", "p-other"), {}, "c-acme", "p-website"},
      {"ids compared exactly", runningOn("C-GLOBEX", "P-RETAINER"), {}, "c-acme", "p-website"},
  };
  for (const auto& c : cases) {
    StartTimerForm form;
    form.applyClients({acme, globex}, StartTimerForm::preferredClient(c.timer, c.recent));
    EXPECT_EQ(form.clientID, c.client) << c.name;
    // The projects of the chosen client (the list is the same for either client here).
    form.applyProjects(form.clientID, {website, retainer},
                       StartTimerForm::preferredProject(c.timer, c.recent));
    EXPECT_EQ(form.projectID, c.project) << c.name;
    EXPECT_FALSE(form.loadingClients || form.loadingProjects) << c.name;
  }
}

TEST(StartTimerFormTest, PlaceholdersAndEnabledStatesFollowTheListsAndLoads) {
  StartTimerForm opening;
  EXPECT_EQ(opening.clientPlaceholder(), "Loading\u2026");
  EXPECT_EQ(opening.projectPlaceholder(), "Loading\u2026") << "loading clients counts for the projects too";
  EXPECT_FALSE(opening.clientPickerEnabled());
  EXPECT_FALSE(opening.projectPickerEnabled());
  EXPECT_TRUE(opening.billableSelection());
  EXPECT_FALSE(opening.billableEnabled());
  EXPECT_FALSE(opening.canStart(false));
  EXPECT_EQ(opening.startTitle(), "Start Timer");

  StartTimerForm empty;
  empty.applyClients({}, std::nullopt);
  empty.clearProjects();
  EXPECT_EQ(empty.clientID, "");
  EXPECT_EQ(empty.clientPlaceholder(), "No clients");
  EXPECT_EQ(empty.projectPlaceholder(), "No projects");
  EXPECT_EQ(empty.error, "Add a client and project in Tallyvane to start timers.");
  EXPECT_FALSE(empty.canStart(false));

  StartTimerForm form = loaded();
  EXPECT_EQ(form.clientPlaceholder(), std::nullopt);
  EXPECT_EQ(form.projectPlaceholder(), std::nullopt);
  EXPECT_TRUE(form.clientPickerEnabled() && form.projectPickerEnabled());
  EXPECT_TRUE(form.canStart(false));
  EXPECT_FALSE(form.canStart(true)) << "busy with another start or stop";
  form.projectID = "p-gone";
  EXPECT_FALSE(form.canStart(false)) << "no project";
  form.projectID = "p-website";
  form.clientID = "c-gone";
  EXPECT_FALSE(form.canStart(false)) << "no client";
}

TEST(StartTimerFormTest, OnlyExactlyHourlyProjectsRecordBillableTimeAndTheChoiceSurvivesOthers) {
  const struct {
    ProjectChoice project;
    bool userChoice;
    bool shown;
    bool enabled;
    bool sent;
  } cases[] = {
      {website, true, true, true, true},
      {website, false, false, true, false},
      {retainer, true, false, false, false},
      {support, true, false, false, false},
  };
  for (const auto& c : cases) {
    StartTimerForm form = loaded({c.project});
    form.billable = c.userChoice;
    EXPECT_EQ(form.billableSelection(), c.shown) << c.project.name;
    EXPECT_EQ(form.billableEnabled(), c.enabled) << c.project.name;
    EXPECT_EQ(form.billableHelp(), c.enabled ? "" : "This project doesn\u2019t record billable time.")
        << c.project.name;
    const auto request = form.beginStart();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->billable, c.sent) << c.project.name;
    EXPECT_EQ(form.billable, c.userChoice) << "the user's choice is kept";
  }
}

TEST(StartTimerFormTest, ProjectLoadsSetAndClearOnlyTheirOwnErrors) {
  StartTimerForm form = loaded();
  form.applyProjects("c-acme", {}, std::nullopt);
  EXPECT_EQ(form.error, "You have no active projects for Acme.");
  EXPECT_EQ(form.projectID, "");
  EXPECT_EQ(form.projectPlaceholder(), "No projects");

  form.clientID = "c-globex";
  form.applyProjects("c-globex", {website}, std::nullopt);
  EXPECT_EQ(form.error, std::nullopt) << "a found project list clears the no-projects text";

  form.failProjects("c-globex");
  EXPECT_EQ(form.error, "Couldn\u2019t load projects. Check your connection and try again.");
  EXPECT_TRUE(form.projects.empty());
  EXPECT_EQ(form.projectID, "");
  form.applyProjects("c-globex", {website}, std::nullopt);
  EXPECT_EQ(form.error, "Couldn\u2019t load projects. Check your connection and try again.")
      << "other errors stay";

  // A list for a client no longer chosen is dropped.
  form.loadingProjects = true;
  form.applyProjects("c-acme", {retainer}, std::nullopt);
  EXPECT_EQ(form.projects, std::vector<ProjectChoice>{website});
  form.failProjects("c-acme");
  EXPECT_EQ(form.projects, std::vector<ProjectChoice>{website});

  // A failed client load keeps what was there; a found list clears any error.
  form.failClients();
  EXPECT_EQ(form.error, "Couldn\u2019t load your clients. Check your connection and try again.");
  EXPECT_EQ(form.clients.size(), 2u);
  EXPECT_EQ(form.clientID, "c-globex");
  form.applyClients({globex}, std::nullopt);
  EXPECT_EQ(form.error, std::nullopt);
}

TEST(StartTimerFormTest, TheFooterShowsTheFirstNoticeThatApplies) {
  using Kind = StartTimerForm::Notice::Kind;
  const TimerWorkspace home{"w-home", "Home"};
  const struct {
    const char* name;
    std::optional<std::string> error;
    std::optional<TimerWorkspace> elsewhere;
    std::optional<std::string> current;
    bool timerRuns;
    StartTimerForm::Notice notice;
  } cases[] = {
      {"nothing", std::nullopt, std::nullopt, "Studio", false, {}},
      {"replaces",
       std::nullopt,
       std::nullopt,
       "Studio",
       true,
       {Kind::replaces, "Starting replaces your running timer."}},
      {"elsewhere, current known",
       std::nullopt,
       home,
       "Studio",
       true,
       {Kind::elsewhere, "Starts in Studio and stops your timer in Home."}},
      {"elsewhere, current unknown",
       std::nullopt,
       home,
       std::nullopt,
       true,
       {Kind::elsewhere, "Starting stops your timer in Home."}},
      {"unnamed workspace",
       std::nullopt,
       TimerWorkspace{"w-x", "another workspace"},
       std::nullopt,
       true,
       {Kind::elsewhere, "Starting stops your timer in another workspace."}},
      {"error first",
       "Timer service is down.",
       home,
       "Studio",
       true,
       {Kind::error, "Timer service is down."}},
  };
  for (const auto& c : cases) {
    StartTimerForm form;
    form.error = c.error;
    EXPECT_EQ(form.notice(c.elsewhere, c.current, c.timerRuns), c.notice) << c.name;
  }

  const std::vector<TallyvaneWorkspaceChoice> workspaces{{"w-home", "Home", "owner"},
                                                         {"w-studio", "Studio", "member"}};
  EXPECT_EQ(StartTimerForm::currentWorkspaceName(workspaces, "w-studio"), "Studio");
  EXPECT_EQ(StartTimerForm::currentWorkspaceName(workspaces, "W-STUDIO"), std::nullopt);
  EXPECT_EQ(StartTimerForm::currentWorkspaceName(workspaces, std::nullopt), std::nullopt);
}

TEST(StartTimerFormTest, AStartBeginsOnlyWithAChoiceAndNeverTwice) {
  StartTimerForm form = loaded();
  form.note = "  Homepage  ";
  form.error = "You have no active projects for Globex.";
  const auto request = form.beginStart();
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(*request,
            (StartTimerForm::StartRequest{"p-website", "Website", "c-acme", "Acme", true, "  Homepage  "}));
  EXPECT_TRUE(form.starting);
  EXPECT_EQ(form.error, std::nullopt);
  EXPECT_EQ(form.startTitle(), "Starting\u2026");
  EXPECT_FALSE(form.canStart(false));
  EXPECT_EQ(form.beginStart(), std::nullopt) << "a second start while one runs";

  form.finishStart("The project is archived.");
  EXPECT_FALSE(form.starting);
  EXPECT_EQ(form.error, "The project is archived.");
  EXPECT_EQ(form.projectID, "p-website") << "choices are kept after a failure";

  StartTimerForm unchosen;
  unchosen.applyClients({acme}, std::nullopt);
  EXPECT_EQ(unchosen.beginStart(), std::nullopt);
  EXPECT_FALSE(unchosen.starting);
}

}  // namespace
}  // namespace tallyvane
