// SPDX-License-Identifier: MIT
#include "tests/support/x_windows.h"

#include "tests/support/shell_commands.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <xcb/xcb.h>

std::string waitForWindow(const std::string& namePattern, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    // The pattern stands between single quotes in the shell command, so it must not contain one
    // itself. xdotool's error messages are dropped, as finding nothing yet is normal here.
    const std::string ids =
        output("xdotool search --onlyvisible --name '" + namePattern + "' 2>/dev/null");
    if (!ids.empty()) {
      return ids.substr(0, ids.find('\n'));
    }
    // Blocks the calling thread: its own Qt events are not handled during the wait.
    QThread::msleep(50);
  }
  return {};
}

QRect windowGeometry(const std::string& windowId) {
  // The tool prints lines such as "WIDTH=800", split at the "=" into key and number. Other keys
  // are ignored, and values that do not appear stay 0, so a failed command gives an empty
  // rectangle at 0, 0.
  std::istringstream shell(output("xdotool getwindowgeometry --shell " + windowId));
  int x = 0, y = 0, width = 0, height = 0;
  for (std::string line; std::getline(shell, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") x = value;
    if (key == "Y") y = value;
    if (key == "WIDTH") width = value;
    if (key == "HEIGHT") height = value;
  }
  return {x, y, width, height};
}

QColor screenPixel(QPoint point) {
  const QImage image =
      QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage();
  return image.pixelColor(0, 0);
}

namespace {
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  // The 0 asks the server to create the atom if it does not exist yet. The reply is null on
  // failure, and otherwise belongs to the caller, who frees it.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr);
  const xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return result;
}
}  // namespace

void requestClose(const std::string& windowId) {
  // Needs a QGuiApplication on Qt's xcb platform; there is no X11 interface on others.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11->connection();
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  // An empty id, as waitForWindow gives after its time is up, makes stoul throw.
  message.window = static_cast<xcb_window_t>(std::stoul(windowId));
  message.type = atom(connection, "WM_PROTOCOLS");
  message.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  // Nothing here waits for a reply, so without the flush the message could stay in the
  // connection's buffer.
  xcb_flush(connection);
}
