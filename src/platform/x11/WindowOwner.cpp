#include "platform/x11/WindowOwner.h"

#include "platform/x11/XcbReply.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tallyvane::WindowOwner {
namespace {

std::int64_t processByServer(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_query_extension_reply_t* resource = xcb_get_extension_data(connection, &xcb_res_id);
  if (resource == nullptr || resource->present == 0) {
    return 0;
  }
  xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  const XcbReply<xcb_res_query_client_ids_reply_t> reply(
      xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr));
  if (!reply) {
    return 0;
  }
  for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
       xcb_res_client_id_value_next(&ids)) {
    if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
        xcb_res_client_id_value_value_length(ids.data) >= 1) {
      return *xcb_res_client_id_value_value(ids.data);
    }
  }
  return 0;
}

std::int64_t processByProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t netWmPid) {
  if (netWmPid == XCB_ATOM_NONE) {
    return 0;
  }
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
    return 0;
  }
  std::uint32_t pid = 0;
  std::memcpy(&pid, xcb_get_property_value(reply.get()), sizeof pid);
  return pid;
}

}  // namespace

std::int64_t processOf(xcb_connection_t* connection, std::uint32_t window, std::uint32_t netWmPid) {
  if (const std::int64_t owner = processByServer(connection, window); owner > 0) {
    return owner;
  }
  return processByProperty(connection, window, netWmPid);
}

}  // namespace tallyvane::WindowOwner
