// SPDX-License-Identifier: MIT
// Full screen under a real window manager (openbox on the private Xvfb): F11, and openbox's
// own full-screen action, put the main window in full screen with the view reaching the
// screen's right edge; F11 brings back the size the window had.
#include "tests/e2e/live_window.h"
#include "tests/e2e/window_manager.h"
#include "tests/support/shell_commands.h"
#include "tests/support/x_windows.h"

#include "help/frm_help.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWindowStateChangeEvent>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

namespace tarvolo {

namespace {

constexpr std::int16_t kF11 = 122;

// openbox's settings for these tests: its usual ones, and Super+F for its own
// full-screen action.
constexpr const char* kOpenboxSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="W-f"><action name="ToggleFullscreen"/></keybind>
  </keyboard>
</openbox_config>
)";

/// Counts the widget's changes into and out of full screen.
class FullScreenChanges : public QObject {
 public:
  explicit FullScreenChanges(QWidget& widget) { widget.installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange) {
      const auto* change = static_cast<QWindowStateChangeEvent*>(event);
      const QWidget* widget = static_cast<QWidget*>(watched);
      if (change->oldState().testFlag(Qt::WindowFullScreen) != widget->isFullScreen()) {
        ++count;
      }
    }
    return false;
  }
};

/// openbox with Super+F for its own full-screen action, and the main window started with
/// the keyboard focus on its canvas; `changes` counts the window's changes into and out of
/// full screen from before its start.
template <typename Base>
class UnderOpenbox : public Base {
 protected:
  void SetUp() override {
    ASSERT_TRUE(openbox.running()) << "openbox did not start";
    ASSERT_TRUE(live.start());
    ASSERT_TRUE(live.focusCanvas());
    window = std::to_string(live.form->winId());
  }

  WindowManager openbox{kOpenboxSettings};
  LiveWindow live;
  FullScreenChanges changes{*live.form};
  std::string window;
};

bool fullScreenState(const std::string& window) {
  return output("xprop -id " + window + " _NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") !=
         std::string::npos;
}

bool isSky(QColor c) { return c.red() <= 8 && c.green() >= 247 && c.blue() >= 247; }

/// How the window is put in full screen: F11 on the canvas, or openbox's own action.
struct WayIn {
  const char* name;
  const char* keys;  // for xdotool key
  bool reachesTheCanvas;
};

void PrintTo(const WayIn& way, std::ostream* out) { *out << way.name; }

const WayIn kWaysIn[] = {
    {"F11", "F11", true},
    {"OpenboxsOwnAction", "super+f", false},
};

class FullScreenTest : public UnderOpenbox<::testing::TestWithParam<WayIn>> {};

TEST_P(FullScreenTest, FillsTheScreenWithTheViewAndF11RestoresTheSize) {
  const WayIn& way = GetParam();
  live.ticks(3);
  const QRect before = windowGeometry(window);
  const QSize clientBefore = live.form->clientArea().size();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_FALSE(fullScreenState(window));
  AircraftState& state = live.form->state();
  state.rollRate = 0.02f;
  state.turnInput = -1;

  ASSERT_EQ(live.runTicking("xdotool key " + std::string(way.keys)), 0);
  canvas::RMCanvas& canvas = live.form->canvasControl();
  auto viewReachesTheCorner = [&] {
    return canvas.mapToGlobal(QPoint(canvas.width() - 1, canvas.height() - 1)) ==
           screen.bottomRight();
  };
  ASSERT_TRUE(live.tickUntil([&] { return fullScreenState(window) && viewReachesTheCorner(); }))
      << "canvas " << canvas.width() << " x " << canvas.height();
  EXPECT_TRUE(live.form->isFullScreen());
  EXPECT_EQ(live.form->geometry(), screen);
  // The resize rule: the canvas from its left edge to the right and over the client height.
  EXPECT_EQ(canvas.geometry(),
            QRect(104, 0, live.form->clientArea().width() - 104, live.form->clientArea().height()));
  // Sky at the top of the screen's right-most column, once a frame of that size is shown.
  const QPoint skyPoint(screen.right(), canvas.mapToGlobal(QPoint(0, 2)).y());
  EXPECT_TRUE(live.tickUntil([&] { return isSky(screenPixel(skyPoint)); }))
      << screenPixel(skyPoint).name().toStdString();
  // F11 reaches the canvas as a key: its release ends the control inputs.
  EXPECT_EQ(live.keyDowns[kF11], way.reachesTheCanvas ? 1 : 0);
  EXPECT_EQ(state.rollRate, way.reachesTheCanvas ? 0.0f : 0.02f);
  EXPECT_EQ(state.turnInput, way.reachesTheCanvas ? 0.0f : -1.0f);

  ASSERT_EQ(live.runTicking("xdotool key F11"), 0);
  // The window may be back before the program has read the release that xdotool sent last.
  const int releases = way.reachesTheCanvas ? 2 : 1;
  EXPECT_TRUE(live.tickUntil([&] {
    return !fullScreenState(window) && windowGeometry(window) == before &&
           live.form->clientArea().size() == clientBefore && live.keyUps[kF11] == releases;
  })) << "the window came back at "
      << windowGeometry(window).width() << " x " << windowGeometry(window).height();
  EXPECT_FALSE(live.form->isFullScreen());
  EXPECT_EQ(canvas.geometry(), QRect(104, 0, 651, 291));
  EXPECT_EQ(state.rollRate, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(, FullScreenTest, ::testing::ValuesIn(kWaysIn),
                         [](const auto& row) { return std::string(row.param.name); });

bool maximisedState(const std::string& window) {
  const std::string state = output("xprop -id " + window + " _NET_WM_STATE");
  return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
         state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
}

// Out of full screen the window comes back to the state it had: maximised stays maximised.
class FullScreenEndToEnd : public UnderOpenbox<::testing::Test> {};

TEST_F(FullScreenEndToEnd, AMaximisedWindowComesBackMaximised) {
  live.form->showMaximized();
  ASSERT_TRUE(live.tickUntil([&] { return maximisedState(window); }));
  ASSERT_TRUE(live.focusCanvas());
  live.ticks(3);
  const QRect maximised = windowGeometry(window);

  ASSERT_EQ(live.runTicking("xdotool key F11"), 0);
  ASSERT_TRUE(live.tickUntil([&] {
    return fullScreenState(window) &&
           windowGeometry(window) == QGuiApplication::primaryScreen()->geometry();
  }));
  ASSERT_EQ(live.runTicking("xdotool key F11"), 0);
  EXPECT_TRUE(live.tickUntil([&] {
    // Qt reads the state the window manager sets a moment after the manager sets it.
    return !fullScreenState(window) && maximisedState(window) &&
           windowGeometry(window) == maximised && live.form->isMaximized() &&
           !live.form->isFullScreen();
  })) << "the window came back at "
      << windowGeometry(window).width() << " x " << windowGeometry(window).height()
      << (live.form->isMaximized() ? ", maximised" : "");
}

// A held F11 repeats its KeyDown; the window goes to full screen once, not back and forth.
TEST_F(FullScreenEndToEnd, AHeldF11TogglesOnce) {
  ASSERT_EQ(live.runTicking("xdotool keydown F11"), 0);
  EXPECT_TRUE(live.tickUntil([&] { return live.keyDowns[kF11] >= 4; }));
  ASSERT_EQ(live.runTicking("xdotool keyup F11"), 0);
  ASSERT_TRUE(live.tickUntil([&] { return live.keyUps[kF11] == 1; }));
  EXPECT_TRUE(live.tickUntil([&] { return fullScreenState(window); }));
  live.ticks(10);
  EXPECT_TRUE(fullScreenState(window));
  EXPECT_TRUE(live.form->isFullScreen());
  EXPECT_EQ(changes.count, 1);
}

// An F11 released while another window has the focus still ends the hold: the next press
// on the canvas is a press, not a repeat, and takes the window out of full screen.
TEST_F(FullScreenEndToEnd, AnF11ReleasedInAnotherWindowLeavesTheNextPressAToggle) {
  ASSERT_EQ(live.runTicking("xdotool keydown F11"), 0);
  ASSERT_TRUE(live.tickUntil([&] { return fullScreenState(window) && live.form->isFullScreen(); }));
  live.form->help().show();
  help::frmHelp* help = live.form->help().window();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(live.focus(*help));
  ASSERT_TRUE(live.tickUntil([&] { return help->isActiveWindow(); }));
  ASSERT_EQ(live.runTicking("xdotool keyup F11"), 0);
  live.ticks(3);
  ASSERT_EQ(live.keyUps[kF11], 0) << "the release reached the canvas";

  ASSERT_TRUE(live.focusCanvas());
  ASSERT_EQ(live.runTicking("xdotool key F11"), 0);
  EXPECT_TRUE(live.tickUntil([&] {
    return !fullScreenState(window) && !live.form->isFullScreen();
  })) << "the press after the hold counted as a repeat";
  EXPECT_EQ(changes.count, 2);
}

/// Another X client's window over the one that has the keyboard focus, taking the keys
/// while the pointer is on it (the server gives a key to the focused window's descendant
/// under the pointer): so the keys go elsewhere while the focus stays where it was.
class ForeignKeyWindow {
 public:
  ForeignKeyWindow() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) {
      return;
    }
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    if (focus == nullptr) {
      return;
    }
    focused_ = focus->focus;
    std::free(focus);
    xcb_get_geometry_reply_t* place =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, focused_), nullptr);
    if (place == nullptr) {
      return;
    }
    window_ = xcb_generate_id(connection_);
    const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    xcb_create_window(connection_, 0, window_, focused_, 0, 0, place->width, place->height, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    std::free(place);
    xcb_map_window(connection_, window_);
    // A round trip: the window is there and mapped once the answer comes.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }
  ~ForeignKeyWindow() { xcb_disconnect(connection_); }
  ForeignKeyWindow(const ForeignKeyWindow&) = delete;
  ForeignKeyWindow& operator=(const ForeignKeyWindow&) = delete;

  bool made() const { return window_ != 0; }
  std::string id() const { return std::to_string(window_); }

  /// Waits up to `seconds` for a key release to reach this window.
  bool releaseArrives(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const bool release = (event->response_type & 0x7f) == XCB_KEY_RELEASE;
        std::free(event);
        if (release) {
          return true;
        }
      }
      QThread::msleep(5);
    }
    return false;
  }

  /// Destroys the window, as a client does whose window goes away.
  void destroy() {
    xcb_destroy_window(connection_, window_);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t focused_ = 0;
  xcb_window_t window_ = 0;
};

// The release of F11 reaches another client's window, and that window is gone before the
// next press, while the main window keeps the focus all along: the next press still takes
// the window out of full screen.
TEST_F(FullScreenEndToEnd, AnF11ReleasedIntoAnotherClientsWindowLeavesTheNextPressAToggle) {
  ASSERT_EQ(live.runTicking("xdotool keydown F11"), 0);
  ASSERT_TRUE(live.tickUntil([&] { return fullScreenState(window) && live.form->isFullScreen(); }));
  live.ticks(3);
  {
    ForeignKeyWindow foreign;
    ASSERT_TRUE(foreign.made());
    ASSERT_EQ(live.runTicking("xdotool mousemove --sync --window " + foreign.id() + " 20 20"), 0);
    ASSERT_EQ(live.runTicking("xdotool keyup F11"), 0);
    ASSERT_TRUE(foreign.releaseArrives(10)) << "the release did not go to the other window";
    foreign.destroy();
  }
  live.ticks(3);
  ASSERT_EQ(live.keyUps[kF11], 0) << "the release reached the canvas";
  ASSERT_TRUE(live.form->isActiveWindow());

  ASSERT_EQ(live.runTicking("xdotool key F11"), 0);
  EXPECT_TRUE(live.tickUntil([&] {
    return !fullScreenState(window) && !live.form->isFullScreen();
  })) << "the press after the lost release counted as a repeat";
  EXPECT_EQ(changes.count, 2);
}

}  // namespace

}  // namespace tarvolo
