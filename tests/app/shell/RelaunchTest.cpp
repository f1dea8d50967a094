#include "app/shell/Relaunch.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace tallyvane {
namespace {

TEST(RelaunchTest, RunsTheProgramWithItsArgumentsUnchangedOnceTheProcessHasEnded) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Characters a shell would act on, to show the arguments never pass through one as text.
  const QString marker = folder.filePath(QStringLiteral("started $HOME; `x` 'q' \"d\" & | *"));

  QProcess waitedFor;
  waitedFor.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
  ASSERT_TRUE(waitedFor.waitForStarted(10000));
  ASSERT_TRUE(Relaunch::start(waitedFor.processId(), QStringLiteral("/usr/bin/touch"),
                              {QStringLiteral("--"), marker}));

  QThread::msleep(300);  // not a timing check: the watcher must still be waiting here
  EXPECT_FALSE(QFile::exists(marker));

  waitedFor.kill();
  ASSERT_TRUE(waitedFor.waitForFinished(10000));
  QDeadlineTimer deadline(20000);
  while (!QFile::exists(marker) && !deadline.hasExpired())
    QThread::msleep(20);
  EXPECT_TRUE(QFile::exists(marker));
}

TEST(RelaunchTest, RefusesNonsense) {
  EXPECT_FALSE(Relaunch::start(0, QStringLiteral("/usr/bin/true"), {}));
  EXPECT_FALSE(Relaunch::start(1234, QString(), {}));
}

}  // namespace
}  // namespace tallyvane
