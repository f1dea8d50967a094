// A stand-in application for the X11 tests: maps the given number of windows whose WM_CLASS
// names the given class, prints their ids (one per line, hexadecimal) once they are mapped, and
// exits when its standard input closes.
#include <xcb/xcb.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s class count\n", argv[0]);
    return 2;
  }
  const std::string windowClass = argv[1];
  const int count = std::atoi(argv[2]);
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c) != 0)
    return 1;
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i)
    xcb_screen_next(&screens);
  xcb_screen_t* screen = screens.data;

  // "instance\0class\0"
  std::string wmClass = "tallyvane-test";
  wmClass.push_back('\0');
  wmClass += windowClass;
  wmClass.push_back('\0');
  const auto pid = static_cast<std::uint32_t>(::getpid());
  const char* pidName = "_NET_WM_PID";
  auto* pidAtom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(pidName)), pidName), nullptr);

  std::vector<xcb_window_t> windows;
  for (int i = 0; i < count; ++i) {
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(40 + 220 * i),
                      40, 200, 150, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(windowClass.size()), windowClass.data());
    if (pidAtom != nullptr)
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, pidAtom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(c, window);
    windows.push_back(window);
  }
  std::free(pidAtom);
  xcb_flush(c);

  int mapped = 0;
  while (mapped < count) {
    xcb_generic_event_t* event = xcb_wait_for_event(c);
    if (event == nullptr)
      return 1;
    if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
      ++mapped;
    std::free(event);
  }
  for (const auto window : windows)
    std::printf("0x%x\n", window);
  std::fflush(stdout);

  char buffer[64];
  while (::read(0, buffer, sizeof buffer) > 0) {
  }
  xcb_disconnect(c);
  return 0;
}
