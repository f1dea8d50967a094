#pragma once

#include <QObject>
#include <memory>

#include "app/runtime/Executor.h"
#include "app/runtime/ThreadChecker.h"

namespace tallyvane::rt {

// The application's executor: the Qt event loop of the thread it lives on (the main thread).
//  - post: a queued invocation; safe from any thread.
//  - monotonic deadlines: a QTimer with Qt::PreciseTimer (CLOCK_MONOTONIC: stops during a suspend).
//  - continuous deadlines: a timerfd on CLOCK_BOOTTIME, which keeps counting through a suspend.
//  - wall deadlines: a timerfd on CLOCK_REALTIME with TFD_TIMER_CANCEL_ON_SET; when the clock is
//    set, wall deadlines are re-checked against the new time and wallClockChanged() is emitted
//    (and the handler of Executor::setWallClockChangeHandler called).
// One real timer per clock serves every deadline of that clock. Posted work that is still queued
// when the executor is destroyed is dropped.
class QtExecutor final : public QObject, public Executor {
  Q_OBJECT

 public:
  explicit QtExecutor(QObject* parent = nullptr);
  ~QtExecutor() override;

  void post(Work work) override;
  TimerId postAt(Clock clock, TimePoint deadline, Work work) override;
  void cancel(TimerId id) override;
  TimePoint now(Clock clock) const override;
  // The thread the executor lives on.
  bool runsOnCurrentThread() const override;

  // Reads a clock of the machine.
  static TimePoint systemNow(Clock clock);

 Q_SIGNALS:
  void wallClockChanged();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  [[no_unique_address]] ThreadChecker ownThread_{*this};
};

}  // namespace tallyvane::rt
