#pragma once

#include <QObject>
#include <optional>

#include "app/runtime/Executor.h"
#include "app/runtime/TaskScope.h"
#include "app/runtime/ThreadChecker.h"
#include "foundation/Date.h"

namespace tallyvane {

// The strip's per-second clock: `now` moves on just after each whole second of a running timer's
// elapsed time, so the strip redraws once a second only while it shows seconds. Main thread only.
class SecondsClock : public QObject {
  Q_OBJECT
  Q_PROPERTY(tallyvane::Date now READ now NOTIFY nowChanged)

 public:
  explicit SecondsClock(rt::Executor& executor, QObject* parent = nullptr);

  Date now() const { return now_; }

  // Restarts the per-second task counting from `from`, and sets `now` to the current moment; with
  // none it stops the task and `now` keeps its value.
  void run(std::optional<Date> from);
  // Whether the per-second task runs.
  bool running() const { return !ticker_.done(); }

  // The wait from `current` to 20 ms after the next whole second counted from `from`.
  static double secondWait(Date from, Date current);

 Q_SIGNALS:
  void nowChanged();

 private:
  Date currentDate() const;
  void setNow(Date value);

  rt::Executor* executor_;
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  Date now_;
  rt::TaskScope tasks_;
  rt::TaskHandle ticker_;
};

}  // namespace tallyvane
