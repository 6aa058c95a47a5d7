// SPDX-License-Identifier: MIT
#include "canvas/x11_keyboard.h"

#include "canvas/error.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
// xkb.h names a structure member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace canvas {

namespace {

/// Qt's X connection, when it has one with XKB.
xcb_connection_t* xkbConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) {
    return nullptr;
  }
  xcb_connection_t* connection = x11->connection();
  const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
  return xkb != nullptr && xkb->present != 0 ? connection : nullptr;
}

/// A reply of the X server, freed with it.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

/// The reply to the XKB request `request` (`reply` and `error` as xcb gives them); throws
/// Error, its message starting with `context`, when the server refused the request or the
/// connection failed.
template <typename Reply>
ReplyPointer<Reply> checkedReply(Reply* reply, xcb_generic_error_t* error, const char* context,
                                 const char* request) {
  ReplyPointer<Reply> kept(reply, &std::free);
  if (error != nullptr) {
    const int code = error->error_code;
    std::free(error);
    throw Error(std::string(context) + "the X server refused the XKB " + request +
                " request (X error " + std::to_string(code) + ")");
  }
  if (reply == nullptr) {
    throw Error(std::string(context) + "the X connection failed during the XKB " + request +
                " request");
  }
  return kept;
}

}  // namespace

bool askDetectableAutoRepeat() {
  xcb_connection_t* connection = xkbConnection();
  if (connection == nullptr) {
    return false;
  }
  constexpr std::uint32_t kFlag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  const xcb_xkb_per_client_flags_cookie_t cookie =
      xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, kFlag, kFlag, 0, 0, 0);
  xcb_generic_error_t* error = nullptr;
  auto* answer = xcb_xkb_per_client_flags_reply(connection, cookie, &error);
  const auto reply = checkedReply(answer, error, "StartCanvas: ", "per-client flags");
  return (reply->supported & kFlag) != 0 && (reply->value & kFlag) != 0;
}

std::optional<X11KeyRepeat> askKeyRepeat() {
  xcb_connection_t* connection = xkbConnection();
  if (connection == nullptr) {
    return std::nullopt;
  }
  const xcb_xkb_get_controls_cookie_t cookie =
      xcb_xkb_get_controls(connection, XCB_XKB_ID_USE_CORE_KBD);
  xcb_generic_error_t* error = nullptr;
  auto* answer = xcb_xkb_get_controls_reply(connection, cookie, &error);
  const auto reply = checkedReply(answer, error, "", "get-controls");
  X11KeyRepeat repeat;
  repeat.enabled = (reply->enabledControls & XCB_XKB_BOOL_CTRL_REPEAT_KEYS) != 0;
  repeat.delayMs = reply->repeatDelay;
  repeat.intervalMs = reply->repeatInterval;
  return repeat;
}

}  // namespace canvas
