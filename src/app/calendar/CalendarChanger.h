#pragma once

#include <QObject>

#include <functional>

#include "app/calendar/CalendarState.h"
#include "app/runtime/Executor.h"
#include "app/runtime/ThreadChecker.h"

namespace tallyvane {

// Holds the calendar's one state and is the one way to change it: the widgets' intents and the
// lane's asynchronous steps alike apply a transition through `change`, which then announces
// `changed`. Main thread only.
class CalendarChanger final : public QObject {
  Q_OBJECT

 public:
  CalendarChanger(rt::Executor& executor, CalendarState state, QObject* parent = nullptr);

  const CalendarState& state() const { return state_; }
  // Applies a synchronous transition and announces it.
  void change(const std::function<void(CalendarState&)>& transition);

 Q_SIGNALS:
  void changed();

 private:
  // The executor's thread (the main thread), where every change is made.
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  CalendarState state_;
};

}  // namespace tallyvane
