#include "app/calendar/CalendarChanger.h"

#include <utility>

namespace tallyvane {

CalendarChanger::CalendarChanger(rt::Executor& executor, CalendarState state, QObject* parent)
    : QObject(parent), mainThread_(executor), state_(std::move(state)) {}

void CalendarChanger::change(const std::function<void(CalendarState&)>& transition) {
  mainThread_.check();
  transition(state_);
  Q_EMIT changed();
}

}  // namespace tallyvane
