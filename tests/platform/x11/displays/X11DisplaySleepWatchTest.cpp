// The display-sleep watch under Xvfb (tests/env/with-desktop) and without an X11 session.
#include "platform/x11/X11DisplaySleepWatch.h"

#include <gtest/gtest.h>
#include <xcb/dpms.h>
#include <xcb/xcb.h>

namespace tallyvane {
namespace {

// Xvfb has no DPMS extension: the watch must see that and stay quiet rather than report a
// display state it cannot know.
TEST(X11DisplaySleepWatchTest, StaysQuietOnAServerWithoutDpms) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(c), 0);
  const auto* dpms = xcb_get_extension_data(c, &xcb_dpms_id);
  const bool serverHasDpms = dpms != nullptr && dpms->present != 0;
  xcb_disconnect(c);
  if (serverHasDpms)
    GTEST_SKIP() << "this X server has DPMS";
  X11DisplaySleepWatch watch;
  EXPECT_FALSE(watch.start());
}

TEST(X11DisplaySleepWatchTest, DoesNotStartWithoutAnX11Session) {
  const QByteArray display = qgetenv("DISPLAY");
  qputenv("XDG_SESSION_TYPE", "wayland");
  X11DisplaySleepWatch underWayland;
  EXPECT_FALSE(underWayland.start());
  qunsetenv("XDG_SESSION_TYPE");
  qunsetenv("DISPLAY");
  X11DisplaySleepWatch withoutDisplay;
  EXPECT_FALSE(withoutDisplay.start());
  qputenv("DISPLAY", display);
}

}  // namespace
}  // namespace tallyvane
