// SPDX-License-Identifier: MIT
#include "input/x11_keyboard.h"

#include "base/error.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>
// xkb.h names a structure member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tarvolo {

namespace {

/// Qt's X connection, when it has one with `extension` (XKB, XInput).
xcb_connection_t* connectionWith(xcb_extension_t* extension) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) {
    return nullptr;
  }
  xcb_connection_t* connection = x11->connection();
  const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
  return data != nullptr && data->present != 0 ? connection : nullptr;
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

bool askRawKeyPresses() {
  xcb_connection_t* connection = connectionWith(&xcb_input_id);
  if (connection == nullptr) {
    return false;
  }
  // Qt has normally agreed on XInput 2.2 or later already; then this answers the same. A
  // server that knows only an older one cannot report raw events regardless of grabs.
  xcb_generic_error_t* error = nullptr;
  auto* version = xcb_input_xi_query_version_reply(
      connection, xcb_input_xi_query_version(connection, 2, 2), &error);
  const bool versionKnown = version != nullptr;
  const bool recent =
      versionKnown &&
      (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 2));
  std::free(version);
  std::free(error);
  if (!recent) {
    return false;
  }
  // The root window's selection for the master devices, kept as it was with the raw key
  // presses added: a selection replaces what this client selected for the same devices.
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  constexpr std::uint32_t kRawPress = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS;
  std::vector<std::uint32_t> mask{kRawPress};
  const auto selected =
      checkedReply(xcb_input_xi_get_selected_events_reply(
                       connection, xcb_input_xi_get_selected_events(connection, root), &error),
                   error, "StartCanvas: ", "XInput get-selected-events");
  for (auto it = xcb_input_xi_get_selected_events_masks_iterator(selected.get()); it.rem > 0;
       xcb_input_event_mask_next(&it)) {
    if (it.data->deviceid == XCB_INPUT_DEVICE_ALL_MASTER) {
      const std::uint32_t* words = xcb_input_event_mask_mask(it.data);
      mask.assign(words, words + std::max<int>(it.data->mask_len, 1));
      mask[0] |= kRawPress;
    }
  }
  std::vector<std::uint32_t> request(1 + mask.size());
  auto* head = reinterpret_cast<xcb_input_event_mask_t*>(request.data());
  head->deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
  head->mask_len = static_cast<std::uint16_t>(mask.size());
  std::copy(mask.begin(), mask.end(), request.begin() + 1);
  error =
      xcb_request_check(connection, xcb_input_xi_select_events_checked(connection, root, 1, head));
  if (error != nullptr) {
    const int code = error->error_code;
    std::free(error);
    throw Error(
        "StartCanvas: the X server refused the XInput selection of raw key presses (X "
        "error " +
        std::to_string(code) + ")");
  }
  return true;
}

X11KeyPresses::X11KeyPresses() {
  if (xcb_connection_t* connection = connectionWith(&xcb_input_id)) {
    xinputOpcode_ = xcb_get_extension_data(connection, &xcb_input_id)->major_opcode;
  }
}

bool X11KeyPresses::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") {
    return false;
  }
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const std::uint8_t type = event->response_type & 0x7f;
  if (type == XCB_GE_GENERIC) {
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (generic->extension == xinputOpcode_ && generic->event_type == XCB_INPUT_RAW_KEY_PRESS) {
      const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
      remember(raw->detail, raw->time);
    }
  }
  if (type == XCB_KEY_PRESS && (event->response_type & 0x80) != 0) {
    // Sent by another client (SendEvent): no key of the server's went down, so no raw event
    // comes, but it is a press and not a repeat.
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    remember(press->detail, press->time);
  }
  return false;  // Qt goes on to handle every event as usual
}

void X11KeyPresses::remember(std::uint32_t keyCode, std::uint32_t timeMs) {
  presses_[next_] = Press{keyCode, timeMs};
  next_ = (next_ + 1) % presses_.size();
}

bool X11KeyPresses::takePress(std::uint32_t keyCode, std::uint32_t timeMs) {
  const auto found = std::ranges::find_if(presses_, [&](const Press& press) {
    return press.keyCode == keyCode && press.keyCode != 0 && press.timeMs == timeMs;
  });
  if (found == presses_.end()) {
    return false;
  }
  *found = Press{};
  return true;
}

bool askDetectableAutoRepeat() {
  xcb_connection_t* connection = connectionWith(&xcb_xkb_id);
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
  xcb_connection_t* connection = connectionWith(&xcb_xkb_id);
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

}  // namespace tarvolo
