#include "app/shell/Relaunch.h"

#include <QProcess>

namespace tallyvane::Relaunch {

namespace {

// $1 is the process to wait for; what follows it is the command to run afterwards.
constexpr const char* waitThenRun =
    "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; shift; exec \"$@\"";

}  // namespace

bool start(qint64 pid, const QString& executable, const QStringList& arguments) {
  if (pid <= 0 || executable.isEmpty())
    return false;
  QStringList shellArguments{QStringLiteral("-c"), QString::fromLatin1(waitThenRun), QStringLiteral("sh"),
                             QString::number(pid), executable};
  shellArguments += arguments;
  return QProcess::startDetached(QStringLiteral("/bin/sh"), shellArguments);
}

}  // namespace tallyvane::Relaunch
