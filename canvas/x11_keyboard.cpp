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
  xcb_xkb_per_client_flags_reply_t* reply =
      xcb_xkb_per_client_flags_reply(connection, cookie, &error);
  if (error != nullptr) {
    const int code = error->error_code;
    std::free(error);
    std::free(reply);
    throw Error("StartCanvas: the X server refused the XKB per-client flags request (X error " +
                std::to_string(code) + ")");
  }
  if (reply == nullptr) {
    throw Error("StartCanvas: the X connection failed during the XKB per-client flags request");
  }
  const bool on = (reply->supported & kFlag) != 0 && (reply->value & kFlag) != 0;
  std::free(reply);
  return on;
}

std::optional<X11KeyRepeat> askKeyRepeat() {
  xcb_connection_t* connection = xkbConnection();
  if (connection == nullptr) {
    return std::nullopt;
  }
  const xcb_xkb_get_controls_cookie_t cookie =
      xcb_xkb_get_controls(connection, XCB_XKB_ID_USE_CORE_KBD);
  xcb_generic_error_t* error = nullptr;
  xcb_xkb_get_controls_reply_t* reply = xcb_xkb_get_controls_reply(connection, cookie, &error);
  if (error != nullptr) {
    const int code = error->error_code;
    std::free(error);
    std::free(reply);
    throw Error("the X server refused the XKB get-controls request (X error " +
                std::to_string(code) + ")");
  }
  if (reply == nullptr) {
    throw Error("the X connection failed during the XKB get-controls request");
  }
  X11KeyRepeat repeat;
  repeat.enabled = (reply->enabledControls & XCB_XKB_BOOL_CTRL_REPEAT_KEYS) != 0;
  repeat.delayMs = reply->repeatDelay;
  repeat.intervalMs = reply->repeatInterval;
  std::free(reply);
  return repeat;
}

}  // namespace canvas
