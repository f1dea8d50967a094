#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <stdexcept>

#include "WorkerLoopFixture.h"
#include "app/shell/Relaunch.h"
#include "app/system/LoginItem.h"
#include "store/ObservationList.h"

namespace tallyvane::testing {
namespace {

using namespace std::chrono_literals;

using AccessSetupTest = WorkerLoopFixture;

TEST_F(AccessSetupTest, TheFirstCheckedAccessCompletesSetupOnceForTheAccount) {
  preferences.setBool("autoTrackPostponed", true);
  makeWorker();
  connectAda();

  EXPECT_EQ(validations, 1);
  EXPECT_TRUE(controller->captureAccessValidated());
  EXPECT_TRUE(controller->setupComplete());
  EXPECT_EQ(preferences.boolValue("setupComplete." + alphaNamespace()), true);
  EXPECT_FALSE(controller->autoTrackPostponed());
  EXPECT_FALSE(preferences.boolValue("autoTrackPostponed").has_value());
  EXPECT_EQ(loginItem.registrations, 1);
  EXPECT_TRUE(controller->loginEnabled());

  // Later passes find the access checked: no second check, no second registration.
  refreshPermissionNow();
  wallForward(60s);
  refreshPermissionNow();
  EXPECT_EQ(validations, 1);
  EXPECT_EQ(loginItem.registrations, 1);
}

struct FailedCheck {
  const char* name;
  bool setUpBefore;
  std::exception_ptr failure;
  std::chrono::seconds gate;
  bool declined;
  std::optional<std::string> status;  // none: left as it was
  std::optional<std::string> error;
};

TEST_F(AccessSetupTest, AFailedCheckWaitsItsGateAndShowsWhatTheStageCallsFor) {
  const std::string timedOut(CaptureFailure::userText(CaptureFailure::Case::accessCheckTimedOut));
  const std::vector<FailedCheck> cases = {
      {"time-out before setup", false, refused(CaptureFailure::Case::accessCheckTimedOut), 2s, false,
       std::nullopt, std::nullopt},
      {"refusal before setup", false, refused(CaptureFailure::Case::permission), 30s, true, std::nullopt,
       std::nullopt},
      {"time-out after setup", true, refused(CaptureFailure::Case::accessCheckTimedOut), 30s, false,
       "Screen access check incomplete", timedOut},
      {"other error after setup", true, std::make_exception_ptr(std::runtime_error("x")), 30s, false,
       "Screen access check incomplete",
       "The display server could not validate screen access. Tallyvane will retry; reopen it if this "
       "continues."},
  };
  for (const FailedCheck& check : cases) {
    SCOPED_TRACE(check.name);
    restart();
    makeWorker();
    if (check.setUpBefore)
      preferences.setBool("setupComplete." + alphaNamespace(), true);
    outcomes = {check.failure};
    connectAda();

    ASSERT_EQ(validations, 1);
    EXPECT_FALSE(controller->captureAccessValidated());
    EXPECT_FALSE(controller->checkingPermission());
    EXPECT_EQ(controller->captureDeclined(), check.declined);
    // Before setup the status stays what the connect left ("Waiting for setup").
    EXPECT_EQ(controller->status(), check.status.value_or(ActivityController::waitingStatus));
    EXPECT_EQ(controller->error(), check.error);

    // The gate holds until its time has come, on the wall clock; then the check runs again.
    const rt::TimePoint failedAt = wallNow();
    executor.setWallTime(failedAt + check.gate - 1s);
    refreshPermissionNow();
    EXPECT_EQ(validations, 1);
    executor.setWallTime(failedAt + check.gate);
    refreshPermissionNow();
    EXPECT_EQ(validations, 2);
    EXPECT_TRUE(controller->captureAccessValidated());
    EXPECT_TRUE(controller->setupComplete());
    // The failure's own text goes with the success.
    EXPECT_EQ(controller->error(), std::nullopt);
  }
}

TEST_F(AccessSetupTest, ACheckFailingDuringAWorkspaceSwitchShowsTheCheckNotTheSetupWait) {
  makeWorker();
  preferences.setBool("setupComplete." + alphaNamespace(), true);
  connectAda();
  ASSERT_TRUE(controller->recording());
  // Access went away and came back; the check runs again with the switch, and fails.
  desktop.preflight = false;
  refreshPermissionNow();
  ASSERT_FALSE(controller->captureAccessValidated());
  desktop.preflight = true;
  outcomes = {refused(CaptureFailure::Case::accessCheckTimedOut)};
  bool switched = false;
  run([&]() -> rt::Task<> { switched = co_await controller->switchWorkspace("ws-b"); });
  settleTasks();

  EXPECT_TRUE(switched);
  EXPECT_EQ(validations, 2);
  EXPECT_TRUE(controller->setupComplete());
  EXPECT_FALSE(controller->recording());
  EXPECT_EQ(controller->status(), "Screen access check incomplete");
  EXPECT_EQ(controller->error(),
            std::string(CaptureFailure::userText(CaptureFailure::Case::accessCheckTimedOut)));
}

TEST_F(AccessSetupTest, ARetryOpensTheGateAtOnceAndAnUnrelatedErrorOutlivesTheNextSuccess) {
  makeWorker();
  preferences.setBool("setupComplete." + alphaNamespace(), true);
  outcomes = {refused(CaptureFailure::Case::accessCheckTimedOut)};
  connectAda();
  ASSERT_EQ(validations, 1);

  // Something else goes wrong meanwhile: its text is not the check's to clear.
  loginItem.failing = true;
  controller->setLaunchAtLogin(true);
  const std::optional<std::string> unrelated = controller->error();
  ASSERT_EQ(unrelated, std::string(LoginItemError::sentence));

  controller->retryCaptureAccess();
  settleTasks();
  EXPECT_EQ(validations, 2);
  EXPECT_TRUE(controller->captureAccessValidated());
  EXPECT_EQ(controller->error(), unrelated);
}

TEST_F(AccessSetupTest, OneCheckAtATimeAndACheckThatOutlivesItsConnectionChangesNothing) {
  makeWorker();
  routeService();
  holdValidation = true;
  controller->tasks().spawn([this]() -> rt::Task<> { co_await controller->connectSession(ada, "ws-a", {}); });
  settle([this] { return controller->checkingPermission(); });

  // While the check runs, a refresh does nothing at all, not even the preflight.
  const int before = desktop.preflights;
  refreshPermissionNow();
  EXPECT_EQ(desktop.preflights, before);
  EXPECT_EQ(validations, 1);

  controller->disconnectSession();
  executor.advance(60s);
  settleTasks();
  EXPECT_FALSE(controller->checkingPermission());
  EXPECT_FALSE(controller->captureAccessValidated());
  EXPECT_FALSE(controller->setupComplete());
  EXPECT_EQ(loginItem.registrations, 0);
}

TEST_F(AccessSetupTest, DeniedAccessSaysSoOnceWhileConnectedAndNothingWhileDisconnected) {
  desktop.preflight = false;
  makeWorker();
  int statusChanges = 0;
  QObject::connect(controller.get(), &ActivityController::statusChanged, [&] { ++statusChanges; });
  refreshPermissionNow();
  EXPECT_EQ(controller->status(), "Finish setup");

  connectAda();
  EXPECT_EQ(validations, 0);
  EXPECT_EQ(controller->status(), "Screen access needed");
  const int changes = statusChanges;
  refreshPermissionNow();
  EXPECT_EQ(statusChanges, changes);
  EXPECT_FALSE(controller->setupComplete());
}

TEST_F(AccessSetupTest, ALoginItemThatCannotBeChangedSaysWhereToLookAndTheFieldsAreReadAgain) {
  makeWorker();
  settleTasks();
  loginItem.current = LoginItem::Status::requiresApproval;
  loginItem.failing = true;
  controller->setLaunchAtLogin(true);
  EXPECT_EQ(controller->error(),
            "Couldn\u2019t change launch at login. Check Startup Applications in Settings.");
  EXPECT_FALSE(controller->loginEnabled());
  EXPECT_TRUE(controller->loginNeedsApproval());
}

TEST_F(AccessSetupTest, RelaunchHandsItsArgumentsOverUntouchedAndThenQuits) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const std::string touched = scratch.filePath(QStringLiteral("touched")).toStdString();
  arguments = {"--server", origin, "; touch " + touched, "$(touch " + touched + ")", "`id`", "a b"};
  const QString out = scratch.filePath(QStringLiteral("arguments"));

  // The application stands in for itself with a process that ends when the test says so, and for
  // its program with a shell that writes down each argument it receives on a line of its own.
  QProcess waitedFor;
  waitedFor.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
  ASSERT_TRUE(waitedFor.waitForStarted(10000));
  int quits = 0;
  ActivityControllerDependencies deps = workerDependencies();
  deps.startRelaunch = [&](const std::vector<std::string>& given) {
    QStringList list{QStringLiteral("-c"), QStringLiteral("printf '%s\\n' \"$@\" > \"$0\""), out};
    for (const std::string& argument : given)
      list.append(QString::fromStdString(argument));
    return Relaunch::start(waitedFor.processId(), QStringLiteral("/bin/sh"), list);
  };
  deps.quit = [&] { ++quits; };
  controller = std::make_unique<ActivityController>(std::move(deps));

  controller->relaunch();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(controller->error(), std::nullopt);

  waitedFor.kill();
  ASSERT_TRUE(waitedFor.waitForFinished(10000));
  QDeadlineTimer deadline(20000);
  QStringList lines;
  while (!deadline.hasExpired()) {
    QFile file(out);
    if (file.open(QIODevice::ReadOnly)) {
      lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
      if (lines.size() == static_cast<qsizetype>(arguments.size()))
        break;
    }
    QThread::msleep(20);
  }
  QStringList expected;
  for (const std::string& argument : arguments)
    expected.append(QString::fromStdString(argument));
  EXPECT_EQ(lines, expected);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(touched)));
}

TEST_F(AccessSetupTest, ARelaunchThatCannotStartKeepsTheApplicationOpen) {
  int quits = 0;
  ActivityControllerDependencies deps = workerDependencies();
  deps.startRelaunch = [](const std::vector<std::string>&) { return false; };
  deps.quit = [&] { ++quits; };
  controller = std::make_unique<ActivityController>(std::move(deps));
  controller->relaunch();
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(controller->error(), "Couldn\u2019t reopen Tallyvane. Quit it from the panel and open it again.");
}

// A review observation the service already classified.
Observation classifiedReview(Date start) {
  Observation observation = Observation::make(start, start + 15, "Editor", "org.example.editor", "Notes",
                                              "text", std::nullopt, TrackingDisposition::review);
  Classification classification;
  classification.model = "model";
  classification.category = ChoiceAnswer("coding", {{"coding", 0.9}}, 0.9);
  classification.classifiedAt = start + 20;
  observation.classification = classification;
  return observation;
}

TEST_F(AccessSetupTest, SavingSettingsStoresThemAndSendsReviewedWorkBackOnlyWhenTheProjectsChanged) {
  for (const bool change : {false, true}) {
    SCOPED_TRACE(change ? "changed projects" : "unchanged projects");
    restart();
    makeWorker();
    connectAda();
    const Observation reviewed = classifiedReview(wallDate() - 600);
    controller->store()->save(reviewed);

    controller->settings().set(Settings::keepScreenshots, true);
    controller->setExclusions("org.example.vault");
    ActivityController::Projects projects = controller->projects();
    if (change)
      projects.push_back(WorkProject{"p-new", "New", "for new work"});
    controller->setProjects(projects);
    controller->saveSettings();
    settleTasks();

    EXPECT_EQ(preferences.boolValue("keepScreenshots"), true);
    EXPECT_EQ(preferences.stringValue("excludedApplications"), "org.example.vault");
    EXPECT_EQ(preferences.stringValue("idleExemptApplications"), "");
    const Json stored = StrictJson::parse(preferences.dataValue("projects." + alphaNamespace()).value());
    ASSERT_EQ(stored.size(), projects.size());
    EXPECT_EQ(stored.back()["id"], projects.back().id);

    const ObservationList after = controller->store()->observations();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].classification.has_value(), !change);
    if (change) {
      const std::vector<Observation> whole = controller->store()->withScreenText({after[0].id});
      ASSERT_EQ(whole.size(), 1u);
      ASSERT_TRUE(whole[0].priorClassifications.has_value());
      EXPECT_EQ(whole[0].priorClassifications->back(), *reviewed.classification);
    }
  }
}

}  // namespace
}  // namespace tallyvane::testing
