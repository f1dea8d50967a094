#include "activity/ActivitySegment.h"

namespace tallyvane {

Date ActivitySegment::start() const {
  const Date first = records.front().start;
  return dayInterval ? max(first, dayInterval->start) : first;
}

Date ActivitySegment::end() const {
  const Date last = records.back().end;
  return dayInterval ? min(last, dayInterval->end) : last;
}

double ActivitySegment::duration() const {
  double seconds = 0;
  for (const Observation& record : records) {
    seconds += record.bounds(dayInterval).duration();
  }
  return seconds;
}

}  // namespace tallyvane
