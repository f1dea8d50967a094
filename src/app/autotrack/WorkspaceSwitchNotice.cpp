#include "app/autotrack/WorkspaceSwitchNotice.h"

#include "app/system/Announcer.h"

namespace tallyvane {

std::string WorkspaceSwitchNotice::spokenText() const {
  if (!detail)
    return title;
  return title + ". " + *detail;
}

void WorkspaceSwitchNotice::announce(Announcer& announcer) const {
  announcer.announce(spokenText());
}

}  // namespace tallyvane
