// SPDX-License-Identifier: MIT
// The X server's reports of key presses on Qt's connection: the raw key presses are added to
// whatever this client already selected on the root window, and a press is told from the
// server's repeat of a held key.
#include "input/x11_keyboard.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tarvolo {

namespace {

xcb_connection_t* qtConnection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

/// What this client has selected on the root window for all master devices (the first word
/// of the mask), as the server reports it.
std::uint32_t selectedForMasters(xcb_connection_t* connection) {
  std::unique_ptr<xcb_input_xi_get_selected_events_reply_t, decltype(&std::free)> reply(
      xcb_input_xi_get_selected_events_reply(
          connection, xcb_input_xi_get_selected_events(connection, rootWindow(connection)),
          nullptr),
      &std::free);
  if (!reply) {
    return 0;
  }
  for (auto it = xcb_input_xi_get_selected_events_masks_iterator(reply.get()); it.rem > 0;
       xcb_input_event_mask_next(&it)) {
    if (it.data->deviceid == XCB_INPUT_DEVICE_ALL_MASTER && it.data->mask_len > 0) {
      return xcb_input_event_mask_mask(it.data)[0];
    }
  }
  return 0;
}

/// Selects `bits` on the root window for all master devices, replacing this client's
/// selection for them.
void selectForMasters(xcb_connection_t* connection, std::uint32_t bits) {
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, bits};
  xcb_generic_error_t* error = xcb_request_check(
      connection,
      xcb_input_xi_select_events_checked(connection, rootWindow(connection), 1, &mask.head));
  const int code = error != nullptr ? error->error_code : 0;
  std::free(error);
  ASSERT_EQ(code, 0) << "the X server refused the selection";
}

TEST(X11RawKeyPresses, AreAddedToWhatTheRootWindowAlreadySelected) {
  xcb_connection_t* connection = qtConnection();
  ASSERT_NE(connection, nullptr);
  // Something else of this client selects XInput events on the root window first.
  constexpr std::uint32_t kOther = XCB_INPUT_XI_EVENT_MASK_PROPERTY;
  ASSERT_NO_FATAL_FAILURE(selectForMasters(connection, kOther));
  ASSERT_TRUE(askRawKeyPresses());
  const std::uint32_t selected = selectedForMasters(connection);
  EXPECT_NE(selected & XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS, 0u);
  EXPECT_NE(selected & kOther, 0u);
  // Alone, too.
  ASSERT_NO_FATAL_FAILURE(selectForMasters(connection, 0));
  ASSERT_TRUE(askRawKeyPresses());
  EXPECT_EQ(selectedForMasters(connection), XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS);
}

/// A raw key press of key code `keyCode` at `timeMs`, as the server sends it.
xcb_input_raw_key_press_event_t rawPress(std::uint8_t opcode, std::uint32_t keyCode,
                                         std::uint32_t timeMs) {
  xcb_input_raw_key_press_event_t event{};
  event.response_type = XCB_GE_GENERIC;
  event.extension = opcode;
  event.event_type = XCB_INPUT_RAW_KEY_PRESS;
  event.detail = keyCode;
  event.time = timeMs;
  return event;
}

/// A core key press of key code `keyCode` at `timeMs`; `sent` marks one another client sent.
xcb_key_press_event_t corePress(std::uint8_t keyCode, std::uint32_t timeMs, bool sent) {
  xcb_key_press_event_t event{};
  event.response_type = static_cast<std::uint8_t>(XCB_KEY_PRESS | (sent ? 0x80 : 0));
  event.detail = keyCode;
  event.time = timeMs;
  return event;
}

TEST(X11KeyPressesTest, APressCountsOnceAndARepeatNot) {
  xcb_connection_t* connection = qtConnection();
  ASSERT_NE(connection, nullptr);
  const std::uint8_t opcode = xcb_get_extension_data(connection, &xcb_input_id)->major_opcode;
  X11KeyPresses presses;
  const QByteArray type("xcb_generic_event_t");
  auto feed = [&](auto event) { EXPECT_FALSE(presses.nativeEventFilter(type, &event, nullptr)); };

  feed(rawPress(opcode, 95, 1000));  // F11 goes down
  EXPECT_TRUE(presses.takePress(95, 1000));
  EXPECT_FALSE(presses.takePress(95, 1000)) << "one press counts once";
  EXPECT_FALSE(presses.takePress(95, 1030)) << "the server's repeat has no raw press";
  EXPECT_FALSE(presses.takePress(58, 1000)) << "another key at the same time";

  feed(rawPress(static_cast<std::uint8_t>(opcode + 1), 58, 2000));  // another extension's
  EXPECT_FALSE(presses.takePress(58, 2000));

  feed(corePress(58, 3000, true));  // M, sent by another client
  EXPECT_TRUE(presses.takePress(58, 3000));
  feed(corePress(58, 3100, false));  // the server's own press event: its raw one decides
  EXPECT_FALSE(presses.takePress(58, 3100));

  // The latest presses are kept, however many came before.
  for (std::uint32_t t = 0; t < 100; ++t) {
    feed(rawPress(opcode, 38, 5000 + t));
  }
  feed(rawPress(opcode, 95, 6000));
  EXPECT_TRUE(presses.takePress(95, 6000));
  EXPECT_TRUE(presses.takePress(38, 5099));
  EXPECT_FALSE(presses.takePress(38, 5000)) << "the oldest made room";
}

}  // namespace

}  // namespace tarvolo
