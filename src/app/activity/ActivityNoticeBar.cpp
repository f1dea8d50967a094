#include "app/activity/ActivityNoticeBar.h"

namespace tallyvane {

std::optional<ActivityNoticeBar> ActivityNoticeBar::choose(bool ready, bool screenPermission,
                                                           const std::optional<std::string>& error) {
  if (ready) {
    if (!error)
      return std::nullopt;
    return ActivityNoticeBar{Symbol::error, *error, Action::settings};
  }
  if (!screenPermission)
    return ActivityNoticeBar{Symbol::display, screenAccessMessage, Action::openScreenSettings};
  return ActivityNoticeBar{Symbol::display, error ? *error : std::string(gettingReadyMessage), Action::none};
}

}  // namespace tallyvane
