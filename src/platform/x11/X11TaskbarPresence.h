#pragma once

#include "app/system/TaskbarPresence.h"

namespace tallyvane {

// Lists or unlists a window in the taskbar and pager through the window manager's _NET_WM_STATE:
// a message to the root window for a window the manager already handles, the property itself
// for a window not mapped yet. Does nothing outside an X11 session.
class X11TaskbarPresence : public TaskbarPresence {
 public:
  void setListed(QWindow& window, bool listed) override;
};

}  // namespace tallyvane
