#pragma once

class QWindow;

namespace tallyvane {

// Whether a window has an entry in the desktop's taskbar and pager. On X11 this is the window's
// _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER.
class TaskbarPresence {
 public:
  virtual ~TaskbarPresence() = default;
  virtual void setListed(QWindow& window, bool listed) = 0;
};

}  // namespace tallyvane
