#pragma once

#include <QString>
#include <QStringList>

namespace tallyvane::Relaunch {

// Starts a detached shell that waits, polling every 0.2 s, until process `pid` has ended and then
// runs `executable` with `arguments`. The shell's command text is fixed; the process id, the
// program and its arguments reach it only as separate arguments, so no path or argument can
// change what it runs. False when the shell could not be started.
bool start(qint64 pid, const QString& executable, const QStringList& arguments);

}  // namespace tallyvane::Relaunch
