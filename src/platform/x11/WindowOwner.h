#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace tallyvane::WindowOwner {

// The process that owns `window`. The X server's word comes first (the X-Resource extension's
// client-id query: the process of the local client that created the window), as any client can
// write a window's _NET_WM_PID, and sandboxed applications report pids of their own sandbox there.
// The window's own _NET_WM_PID (`netWmPid`, the interned atom) counts only where the server
// cannot say: a client on another machine, or a server without the extension. 0 when neither says.
std::int64_t processOf(xcb_connection_t* connection, std::uint32_t window, std::uint32_t netWmPid);

}  // namespace tallyvane::WindowOwner
