#pragma once

namespace tallyvane::CalendarLaneAccessibility {

// Makes a TimerBlock one button element without children that reports its selection, and a
// ResizeHandle an element with the increase and decrease actions. Idempotent.
void install();

}  // namespace tallyvane::CalendarLaneAccessibility
