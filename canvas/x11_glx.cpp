// SPDX-License-Identifier: MIT
#include "canvas/x11_glx.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace canvas {

// Asks the X server, in blocking round trips on Qt's own xcb connection, whether it offers GLX and
// whether a window still exists. Without an X11 connection both functions report no problem
// (nothing, or false).
std::optional<std::string> displayWithoutGlx() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) {
    return std::nullopt;
  }
  xcb_connection_t* connection = x11->connection();
  constexpr const char* kGlx = "GLX";
  const xcb_query_extension_cookie_t cookie =
      xcb_query_extension(connection, static_cast<std::uint16_t>(std::strlen(kGlx)), kGlx);
  // xcb allocates the reply with malloc, so it is released with free; the null error argument
  // leaves a failed request showing only as a null reply.
  const std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
      xcb_query_extension_reply(connection, cookie, nullptr), &std::free);
  if (reply == nullptr || reply->present != 0) {
    return std::nullopt;  // offered, or the connection broke (reported where it is used)
  }
  const char* name = x11->display() != nullptr ? DisplayString(x11->display()) : nullptr;
  // An unknown name still returns a value, since having one is what says GLX is missing.
  return std::string(name != nullptr ? name : "");
}

bool x11WindowGone(unsigned long id) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) {
    return false;
  }
  xcb_connection_t* connection = x11->connection();
  xcb_generic_error_t* error = nullptr;
  const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
      xcb_get_window_attributes_reply(
          connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(id)), &error),
      &std::free);
  // Only a bad-window error proves the window gone; a lost connection yields neither reply nor
  // error, hence false.
  const bool gone = error != nullptr && error->error_code == XCB_WINDOW;
  std::free(error);
  return gone;
}

}  // namespace canvas
