#include "platform/x11/X11DisplaySleepWatch.h"

#include <xcb/dpms.h>
#include <xcb/xcb.h>
#include <cstdlib>

namespace tallyvane {

X11DisplaySleepWatch::X11DisplaySleepWatch(QObject* parent) : QObject(parent) {
  timer_.setInterval(kPollIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &X11DisplaySleepWatch::poll);
}

X11DisplaySleepWatch::~X11DisplaySleepWatch() {
  stop();
}

bool X11DisplaySleepWatch::start() {
  if (connection_ != nullptr)
    return true;
  // Under Wayland an X server (Xwayland) may exist, but it does not drive the displays.
  if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
    return false;
  if (qEnvironmentVariableIsEmpty("DISPLAY"))
    return false;
  connection_ = xcb_connect(nullptr, nullptr);
  const auto* dpms = xcb_connection_has_error(connection_) == 0
                         ? xcb_get_extension_data(connection_, &xcb_dpms_id)
                         : nullptr;
  if (dpms == nullptr || dpms->present == 0) {
    stop();
    return false;
  }
  poll();
  timer_.start();
  return connection_ != nullptr;
}

void X11DisplaySleepWatch::stop() {
  timer_.stop();
  if (connection_ != nullptr)
    xcb_disconnect(connection_);
  connection_ = nullptr;
}

void X11DisplaySleepWatch::poll() {
  if (connection_ == nullptr)
    return;
  auto* info = xcb_dpms_info_reply(connection_, xcb_dpms_info(connection_), nullptr);
  if (info == nullptr) {
    if (xcb_connection_has_error(connection_) != 0)
      stop();
    return;
  }
  const bool asleep = info->state != 0 && info->power_level != XCB_DPMS_DPMS_MODE_ON;
  std::free(info);
  if (asleep == asleep_)
    return;
  asleep_ = asleep;
  Q_EMIT displaysAsleepChanged(asleep);
}

}  // namespace tallyvane
