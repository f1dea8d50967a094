#include <gtest/gtest.h>
#include <QDBusError>
#include <QDBusPendingCall>
#include <QObject>

#include <memory>
#include <string>
#include <tuple>

#include "app/runtime/DBusReply.h"
#include "app/runtime/SignalAwaiter.h"
#include "app/system/Preferences.h"
#include "foundation/Cancelled.h"
#include "support/app/InMemoryPreferences.h"
#include "support/app/TaskRunner.h"

namespace tallyvane {
namespace {

using rt::Task;
using testing::holds;
using testing::InMemoryPreferences;
using testing::TaskRunner;

TEST(QtAwaitablesTest, ASignalResumesTheTaskOnALaterTurnWithItsArguments) {
  TaskRunner runner;
  InMemoryPreferences preferences;
  QObject* plain = new QObject(&preferences);
  std::string stage;
  auto& key = runner.start([&]() -> Task<QString> {
    stage = "waiting";
    QString changed = co_await rt::awaitSignal(&preferences, &Preferences::changed);
    stage = "resumed";
    co_return changed;
  });
  auto& renamed =
      runner.start([&]() -> Task<> { co_await rt::awaitSignal(plain, &QObject::objectNameChanged); });
  runner.executor.runUntilIdle();
  preferences.setBool("keepScreenshots", true);
  preferences.setBool("ignored", true);  // only the first emission counts
  plain->setObjectName(QStringLiteral("x"));
  EXPECT_EQ(stage, "waiting");  // never resumed inside the emission
  runner.executor.runUntilIdle();
  EXPECT_EQ(key.value, QStringLiteral("keepScreenshots"));
  EXPECT_TRUE(renamed.ended);
  EXPECT_FALSE(renamed.error);
}

TEST(QtAwaitablesTest, AStoppedTaskOrADestroyedSenderEndsTheWaitWithCancelled) {
  for (const bool destroySender : {false, true}) {
    SCOPED_TRACE(destroySender ? "sender destroyed" : "cancelled");
    TaskRunner runner;
    auto preferences = std::make_unique<InMemoryPreferences>();
    auto& outcome =
        runner.start([&]() -> Task<> { co_await rt::awaitSignal(preferences.get(), &Preferences::changed); });
    runner.executor.runUntilIdle();
    if (destroySender) {
      preferences.reset();
    } else {
      outcome.handle.cancel();
    }
    runner.executor.runUntilIdle();
    EXPECT_TRUE(holds<Cancelled>(outcome.error));
    if (preferences)
      preferences->setBool("late", true);  // no longer connected
    runner.executor.runUntilIdle();
  }
}

TEST(QtAwaitablesTest, AFinishedDBusCallIsGivenBackAtOnce) {
  TaskRunner runner;
  auto& outcome = runner.start([]() -> Task<QString> {
    const QDBusPendingCall call = co_await rt::awaitReply(QDBusPendingCall::fromError(
        QDBusError(QDBusError::ServiceUnknown, QStringLiteral("no such service"))));
    co_return call.error().message();
  });
  runner.executor.runUntilIdle();
  EXPECT_EQ(outcome.value, QStringLiteral("no such service"));
}

}  // namespace
}  // namespace tallyvane
