// SPDX-License-Identifier: MIT
// The real main window flown with SDL's virtual joysticks: a standard gamepad (SDL gives it
// the standard layout) and a plain two-axis flight stick with two buttons. Their controls
// act exactly as the keys do, through the canvas, only while it has the keyboard focus.
#include "help/frm_help.h"
#include "input/gamepad.h"
#include "tests/e2e/live_window.h"
#include "tests/e2e/running_program.h"
#include "tests/support/named_child.h"
#include "tests/support/private_display.h"
#include "tests/support/test_environment.h"
#include "tests/support/window_options.h"
#include "tests/support/x_windows.h"
#include "ui/controls_dialog.h"
#include "ui/player_settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <SDL2/SDL.h>
#include <xcb/xcb.h>
// xkb.h names a structure member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvolo {

namespace {

constexpr std::int16_t kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr float kPitch = 0.785398185253143310546875f;

enum class PadKind { Gamepad, FlightStick };

/// A virtual device attached to SDL in this process, as the program sees a plugged pad.
class VirtualPad {
 public:
  explicit VirtualPad(PadKind kind) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    started_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    if (kind == PadKind::Gamepad) {
      desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
      desc.naxes = SDL_CONTROLLER_AXIS_MAX;
      desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
      desc.name = "Tarvolo test gamepad";
    } else {
      desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
      desc.naxes = 2;
      desc.nbuttons = 2;
      desc.name = "Tarvolo test flight stick";
    }
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
      return;
    }
    gameController_ = SDL_IsGameController(index) == SDL_TRUE;
    joystick_ = SDL_JoystickOpen(index);
    instance_ = SDL_JoystickInstanceID(joystick_);
    if (kind == PadKind::Gamepad) {
      // A virtual trigger's axis spans the whole range; at rest it is the lowest value.
      set(SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
      set(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    }
  }
  ~VirtualPad() {
    unplug();
    if (started_) {
      SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
  }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool attached() const { return joystick_ != nullptr; }
  bool isGameController() const { return gameController_; }

  void set(int axis, std::int16_t value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  void press(int button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }

  /// Detaches the device, as pulling its cable does.
  void unplug() {
    if (joystick_ == nullptr) {
      return;
    }
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == instance_) {
        SDL_JoystickDetachVirtual(i);
        break;
      }
    }
  }

 private:
  bool started_ = false;
  bool gameController_ = false;
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID instance_ = -1;
};

/// One control of a pad: an axis moved to `active` from `rest`, or a button.
struct Control {
  const char* name;
  PadKind kind;
  bool isAxis;
  int index;  // SDL's axis or button of the virtual device
  std::int16_t active;
  std::int16_t rest;
  std::int16_t key;  // the key it acts as
  Qt::Key qtKey;
};
void PrintTo(const Control& c, std::ostream* out) { *out << c.name; }

void apply(VirtualPad& pad, const Control& control, bool active) {
  if (control.isAxis) {
    pad.set(control.index, active ? control.active : control.rest);
  } else {
    pad.press(control.index, active);
  }
}

constexpr std::int16_t kMin = SDL_JOYSTICK_AXIS_MIN, kMax = SDL_JOYSTICK_AXIS_MAX;
constexpr PadKind kPad = PadKind::Gamepad, kStick = PadKind::FlightStick;

const Control kControls[] = {
    {"GamepadStickLeft", kPad, true, SDL_CONTROLLER_AXIS_LEFTX, kMin, 0, kLeft, Qt::Key_Left},
    {"GamepadStickRight", kPad, true, SDL_CONTROLLER_AXIS_LEFTX, 20000, 0, kRight, Qt::Key_Right},
    {"GamepadStickForward", kPad, true, SDL_CONTROLLER_AXIS_LEFTY, -20000, 0, kUp, Qt::Key_Up},
    {"GamepadStickBack", kPad, true, SDL_CONTROLLER_AXIS_LEFTY, kMax, 0, kDown, Qt::Key_Down},
    {"GamepadDpadLeft", kPad, false, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0, kLeft, Qt::Key_Left},
    {"GamepadDpadRight", kPad, false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 0, kRight,
     Qt::Key_Right},
    {"GamepadDpadUp", kPad, false, SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, kUp, Qt::Key_Up},
    {"GamepadDpadDown", kPad, false, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 0, kDown, Qt::Key_Down},
    {"GamepadRightTrigger", kPad, true, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kMax, kMin, kHome,
     Qt::Key_Home},
    {"GamepadLeftTrigger", kPad, true, SDL_CONTROLLER_AXIS_TRIGGERLEFT, kMax, kMin, kEnd,
     Qt::Key_End},
    {"GamepadRightShoulder", kPad, false, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, 0, kHome,
     Qt::Key_Home},
    {"GamepadLeftShoulder", kPad, false, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, 0, kEnd,
     Qt::Key_End},
    {"FlightStickLeft", kStick, true, 0, -20000, 0, kLeft, Qt::Key_Left},
    {"FlightStickRight", kStick, true, 0, kMax, 0, kRight, Qt::Key_Right},
    {"FlightStickForward", kStick, true, 1, kMin, 0, kUp, Qt::Key_Up},
    {"FlightStickBack", kStick, true, 1, 20000, 0, kDown, Qt::Key_Down},
    {"FlightStickFirstButton", kStick, false, 0, 0, 0, kHome, Qt::Key_Home},
    {"FlightStickSecondButton", kStick, false, 1, 0, 0, kEnd, Qt::Key_End},
};

using Events = std::vector<std::pair<std::int16_t, bool>>;

/// The main window on the private X server, started with the canvas focused before each
/// test, and the pad plugIn plugs in. `Base` is GoogleTest's Test or TestWithParam.
template <class Base>
class PadWindowTest : public Base {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(openWindow()); }

  /// Makes the main window anew (the one before goes first), starts it and waits until its
  /// canvas has the keyboard focus. The window reads the X server's key repeat as it is made.
  void openWindow() {
    window_.reset();
    // On the heap: GCC 14 warns of an optional's emplace here (maybe-uninitialized).
    window_ = std::make_unique<LiveWindow>();
    ASSERT_TRUE(live().start() && live().focusCanvas());
  }

  /// Plugs in a pad of `kind` (the one before is pulled out) and ticks once, in which the
  /// program opens it.
  void plugIn(PadKind kind) {
    pad = std::make_unique<VirtualPad>(kind);
    ASSERT_TRUE(pad->attached()) << SDL_GetError();
    live().ticks(1);
  }

  LiveWindow& live() { return *window_; }
  AircraftState& state() { return live().form->state(); }
  /// The key events the canvas raised, in order.
  const Events& events() { return live().keyEvents; }

  std::unique_ptr<VirtualPad> pad;

 private:
  std::unique_ptr<LiveWindow> window_;
};

class PadEndToEnd : public PadWindowTest<::testing::Test> {};

class PadControlTest : public PadWindowTest<::testing::TestWithParam<Control>> {};

// Each control: the events raised as it moves and as it comes back, and the control fields
// after the tick in which they arrive.
TEST_P(PadControlTest, RaisesTheKeysEventsAndSetsTheFieldsAsTheKeyDoes) {
  const Control& control = GetParam();
  ASSERT_NO_FATAL_FAILURE(plugIn(control.kind));
  ASSERT_EQ(pad->isGameController(), control.kind == PadKind::Gamepad);
  ASSERT_EQ(events(), Events{});
  const bool thrustKey = control.key == kHome || control.key == kEnd;
  if (control.key == kEnd) {
    state().thrust = 0.009;
  }

  apply(*pad, control, true);
  live().ticks(1);
  ASSERT_EQ(events(), (Events{{control.key, true}}));
  const AircraftState& s = state();
  switch (control.key) {
    case kLeft:
      EXPECT_EQ(s.rollRate, 0.02f);
      EXPECT_EQ(s.turnInput, -1.0f);
      break;
    case kRight:
      EXPECT_EQ(s.rollRate, -0.02f);
      EXPECT_EQ(s.turnInput, 1.0f);
      break;
    case kUp: EXPECT_EQ(s.pitchInput, kPitch); break;
    case kDown: EXPECT_EQ(s.pitchInput, -kPitch); break;
    case kHome: EXPECT_EQ(s.thrust, 0.003); break;
    case kEnd: EXPECT_EQ(s.thrust, 0.009 - 0.003); break;
  }
  const std::optional<double> thrust = s.thrust;

  apply(*pad, control, false);
  live().ticks(1);
  ASSERT_FALSE(events().empty());
  // Home and End may have repeated on a slow tick; each repeat stepped the thrust.
  const Events& raised = events();
  EXPECT_EQ(raised.back(), std::make_pair(control.key, false));
  for (std::size_t i = 1; i + 1 < raised.size(); ++i) {
    EXPECT_TRUE(thrustKey) << "a direction repeated";
    EXPECT_EQ(raised[i], std::make_pair(control.key, true));
  }
  if (raised.size() == 2) {
    EXPECT_EQ(s.thrust, thrust);
  }
  EXPECT_EQ(s.rollRate, 0.0f);
  EXPECT_EQ(s.turnInput, 0.0f);
  EXPECT_EQ(s.pitchInput, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(, PadControlTest, ::testing::ValuesIn(kControls),
                         [](const auto& row) { return std::string(row.param.name); });

/// A step of a short flight: a control moves (or comes back), then the loop ticks.
struct Step {
  const char* control;  // a name in kControls
  bool active;
  int ticks;
};

/// The same flight by pad and by keys, for each kind of pad: on the runway, three taps of
/// thrust, the nose up, a turn to the left, one to the right interrupted by a thrust tap
/// (its release ends the turn input, though the stick is still held), and a tap of End.
struct Flight {
  const char* name;
  PadKind kind;
  std::vector<Step> steps;
};
void PrintTo(const Flight& f, std::ostream* out) { *out << f.name; }

std::vector<Step> flightBy(const char* home, const char* end, const char* left, const char* right,
                           const char* back) {
  return {{home, true, 1},  {home, false, 1},  {home, true, 1},  {home, false, 1},
          {home, true, 1},  {home, false, 3},  {back, true, 6},  {back, false, 2},
          {left, true, 5},  {left, false, 2},  {right, true, 2}, {home, true, 1},
          {home, false, 3}, {right, false, 2}, {end, true, 1},   {end, false, 10}};
}

const Flight kFlights[] = {
    {"Gamepad", PadKind::Gamepad,
     flightBy("GamepadRightShoulder", "GamepadLeftShoulder", "GamepadStickLeft",
              "GamepadStickRight", "GamepadStickBack")},
    {"GamepadDpadAndTriggers", PadKind::Gamepad,
     flightBy("GamepadRightTrigger", "GamepadLeftTrigger", "GamepadDpadLeft", "GamepadDpadRight",
              "GamepadDpadDown")},
    {"FlightStick", PadKind::FlightStick,
     flightBy("FlightStickFirstButton", "FlightStickSecondButton", "FlightStickLeft",
              "FlightStickRight", "FlightStickBack")},
};

/// The control of kControls called `name`.
const Control& controlNamed(std::string_view name) {
  const auto found = std::find_if(std::begin(kControls), std::end(kControls),
                                  [&](const Control& c) { return c.name == name; });
  if (found == std::end(kControls)) {
    throw std::invalid_argument("no control is called " + std::string(name));
  }
  return *found;
}

class PadFlightTest : public PadWindowTest<::testing::TestWithParam<Flight>> {
 protected:
  struct Result {
    Events events;
    glm::mat4 camera;
    AircraftState state;
  };

  /// Flies the steps in the window as it is, by the pad when one is plugged in, else by
  /// the keys the controls act as.
  Result fly(const Flight& flight) {
    for (const Step& step : flight.steps) {
      const Control& control = controlNamed(step.control);
      if (pad) {
        apply(*pad, control, step.active);
      } else if (step.active) {
        QTest::keyPress(&live().form->canvasControl(), control.qtKey);
      } else {
        QTest::keyRelease(&live().form->canvasControl(), control.qtKey);
      }
      live().ticks(step.ticks);
    }
    return Result{events(), live().form->canvasControl().CameraFrame().parentFromLocal(), state()};
  }
};

TEST_P(PadFlightTest, FliesBitForBitAsTheSameFlightByKeys) {
  const Flight& flight = GetParam();
  live().ticks(1);  // as the pad's flight ticks once to open the pad
  const Result keys = fly(flight);
  ASSERT_NO_FATAL_FAILURE(openWindow());
  ASSERT_NO_FATAL_FAILURE(plugIn(flight.kind));
  const Result byPad = fly(flight);
  EXPECT_EQ(byPad.events, keys.events);
  EXPECT_EQ(byPad.camera, keys.camera);
  EXPECT_EQ(byPad.state.thrust, keys.state.thrust);
  EXPECT_EQ(byPad.state.yawRate, keys.state.yawRate);
  EXPECT_EQ(byPad.state.position, keys.state.position);
  // The flight did move and turn the aircraft.
  EXPECT_NE(keys.state.yawRate, 0.0f);
  EXPECT_NE(keys.camera, glm::mat4(1.0f));
}

INSTANTIATE_TEST_SUITE_P(, PadFlightTest, ::testing::ValuesIn(kFlights),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PadEndToEnd, APadPluggedInDuringFlightActsAtOnceAndUnpluggingItReleases) {
  state().thrust = 0.3;
  live().ticks(5);
  // Plugged in with the stick already held left: moved before the program opens the pad.
  pad = std::make_unique<VirtualPad>(PadKind::Gamepad);
  ASSERT_TRUE(pad->attached());
  pad->set(SDL_CONTROLLER_AXIS_LEFTX, kMin);
  live().ticks(1);
  EXPECT_EQ(events(), (Events{{kLeft, true}}));
  EXPECT_EQ(state().turnInput, -1.0f);
  live().ticks(3);
  pad->unplug();
  live().ticks(1);
  EXPECT_EQ(events(), (Events{{kLeft, true}, {kLeft, false}}));
  EXPECT_EQ(state().turnInput, 0.0f);
  EXPECT_EQ(state().rollRate, 0.0f);
  // Another kind of pad, plugged in later, works as well.
  ASSERT_NO_FATAL_FAILURE(plugIn(PadKind::FlightStick));
  pad->set(1, kMax);
  live().ticks(1);
  EXPECT_EQ(events().back(), std::make_pair(kDown, true));
  EXPECT_EQ(state().pitchInput, -kPitch);
}

TEST_F(PadEndToEnd, AHeldTriggerRepeatsHomeAsAHeldKeyDoes) {
  ASSERT_NO_FATAL_FAILURE(plugIn(PadKind::Gamepad));
  pad->set(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kMax);
  const auto pressed = std::chrono::steady_clock::now();
  live().ticks(1);
  ASSERT_TRUE(live().tickUntil([&] { return events().size() >= 4; }));
  // The X server's first repeat comes 660 ms after the press (tests/support).
  EXPECT_GE(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(660));
  pad->set(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kMin);
  live().ticks(1);
  const std::size_t downs = events().size() - 1;
  Events expected(downs, {kHome, true});
  expected.push_back({kHome, false});
  EXPECT_EQ(events(), expected);
  ASSERT_TRUE(state().thrust.has_value());
  EXPECT_NEAR(*state().thrust, 0.003 * static_cast<double>(downs), 1e-12);
}

/// Sets how the X server repeats held keys (XKB's RepeatKeys control), as `xset r` does.
void setServerRepeat(bool on, int delayMs, int intervalMs) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11->connection();
  const std::uint8_t perKeyRepeat[32] = {};
  const std::uint32_t repeatKeys = XCB_XKB_BOOL_CTRL_REPEAT_KEYS;
  xcb_generic_error_t* error = xcb_request_check(
      connection, xcb_xkb_set_controls_checked(connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, repeatKeys, on ? repeatKeys : 0,
                                               repeatKeys | XCB_XKB_CONTROL_CONTROLS_ENABLED,
                                               static_cast<std::uint16_t>(delayMs),
                                               static_cast<std::uint16_t>(intervalMs), 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, perKeyRepeat));
  ASSERT_EQ(error, nullptr) << "XKB refused the controls";
}

/// Puts back, when it goes, how the X server repeated held keys when it was made.
class ServerRepeatRestored {
 public:
  ServerRepeatRestored() = default;
  ServerRepeatRestored(const ServerRepeatRestored&) = delete;
  ServerRepeatRestored& operator=(const ServerRepeatRestored&) = delete;
  ~ServerRepeatRestored() {
    setServerRepeat(saved_.enabled, static_cast<int>(saved_.delay.count()),
                    static_cast<int>(saved_.interval.count()));
  }

 private:
  KeyRepeat saved_ = keyboardRepeat();
};

// Triggers and shoulders repeat as the keyboard does: at the X server's rate, or not at all
// where it repeats no key.
TEST(PadKeyRepeat, IsTheXServers) {
  struct Row {
    bool on;
    int delayMs;
    int intervalMs;
  };
  const ServerRepeatRestored restored;
  for (const Row row : {Row{true, 250, 20}, Row{false, 500, 30}, Row{true, 660, 40}}) {
    SCOPED_TRACE(std::to_string(row.delayMs) + (row.on ? " on" : " off"));
    setServerRepeat(row.on, row.delayMs, row.intervalMs);
    const KeyRepeat repeat = keyboardRepeat();
    EXPECT_EQ(repeat.enabled, row.on);
    if (row.on) {
      EXPECT_EQ(repeat.delay, std::chrono::milliseconds(row.delayMs));
      EXPECT_EQ(repeat.interval, std::chrono::milliseconds(row.intervalMs));
    }
  }
}

/// The window made while the X server repeats no key, which it goes back to afterwards.
class PadWithoutServerRepeat : public PadWindowTest<::testing::Test> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(setServerRepeat(false, 660, 40));
    PadWindowTest::SetUp();
  }

 private:
  const ServerRepeatRestored restored_;  // made before SetUp
};

TEST_F(PadWithoutServerRepeat, AHeldTriggerDoesNotRepeat) {
  ASSERT_NO_FATAL_FAILURE(plugIn(PadKind::Gamepad));
  pad->set(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kMax);
  // Well past the first repeat of a repeating keyboard.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
  live().tickUntil([&] { return std::chrono::steady_clock::now() > until; });
  pad->set(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kMin);
  live().ticks(1);
  EXPECT_EQ(events(), (Events{{kHome, true}, {kHome, false}}));
}

TEST_F(PadEndToEnd, PadInputIsIgnoredWhileTheHelpWindowHasTheFocus) {
  ASSERT_NO_FATAL_FAILURE(plugIn(PadKind::Gamepad));
  live().form->help().show();
  help::frmHelp* help = live().form->help().window();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(live().focus(*help));
  ASSERT_TRUE(live().tickUntil(
      [&] { return QApplication::focusWidget() == &namedChild<QPushButton>(*help, "OKButton"); }));

  pad->set(SDL_CONTROLLER_AXIS_LEFTX, kMin);
  pad->press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  live().ticks(5);
  pad->press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
  // Nor do the program's own actions, as their keys would not.
  pad->press(SDL_CONTROLLER_BUTTON_START, true);
  pad->press(SDL_CONTROLLER_BUTTON_GUIDE, true);
  live().ticks(5);
  pad->press(SDL_CONTROLLER_BUTTON_START, false);
  pad->press(SDL_CONTROLLER_BUTTON_GUIDE, false);
  live().ticks(2);
  EXPECT_EQ(events(), Events{});
  EXPECT_EQ(state().turnInput, 0.0f);
  EXPECT_FALSE(state().thrust.has_value());
  EXPECT_FALSE(live().form->flight().paused());
  EXPECT_EQ(live().endStatus, std::nullopt);

  // Back on the canvas, the stick still held left raises nothing until it moves.
  help->hide();
  ASSERT_TRUE(live().focusCanvas());
  live().ticks(2);
  EXPECT_EQ(events(), Events{});
  pad->set(SDL_CONTROLLER_AXIS_LEFTX, 0);
  live().ticks(1);
  EXPECT_EQ(events(), (Events{{kLeft, false}}));
  pad->set(SDL_CONTROLLER_AXIS_LEFTX, kMax);
  live().ticks(1);
  EXPECT_EQ(events().back(), std::make_pair(kRight, true));
  EXPECT_EQ(state().turnInput, 1.0f);
}

TEST_F(PadEndToEnd, WithoutAnyPadTheKeyboardFliesAsBefore) {
  // The program has opened SDL's joysticks by now, so a real one would be counted.
  ASSERT_EQ(SDL_NumJoysticks(), 0) << "a real joystick is connected to this machine";
  live().ticks(20);
  EXPECT_EQ(events(), Events{});
  ASSERT_EQ(live().runTicking("xdotool key Home"), 0);
  // The release may come a tick after the press.
  EXPECT_TRUE(live().tickUntil([&] { return events().size() >= 2; }));
  EXPECT_EQ(events(), (Events{{kHome, true}, {kHome, false}}));
  EXPECT_EQ(state().thrust, 0.003);
}

// The real program, with no pad: nothing on standard error from start-up to the close.
TEST(PadProgram, WithoutAPadPrintsNothing) {
  // A session's runtime directory, so that Qt has nothing to say either.
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment environment = programEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  RunningProgram program(environment, {}, QProcess::SeparateChannels);
  ASSERT_TRUE(program.started());
  ASSERT_FALSE(program.box().empty()) << "no start-up message box";
  ASSERT_FALSE(program.window().empty()) << "the main window never showed";
  requestClose(program.window());
  ASSERT_TRUE(program.process.waitForFinished(10000));
  EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.process.exitCode(), 0);
  EXPECT_EQ(program.process.readAllStandardError().toStdString(), "");
  EXPECT_EQ(program.process.readAllStandardOutput().toStdString(), "");
}

/// Counts the key events the application receives, from any source.
class KeyEventCount : public QObject {
 public:
  KeyEventCount() { qApp->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      ++count;
    }
    return false;
  }
};

// A flight with a gamepad alone, from the start-up box to the end: the pad's OK dismisses
// the box, Back opens and closes the help window, the shoulders set the thrust, Start pauses
// and goes on, North restarts and Guide quits. No key event reaches the program.
TEST(PadOnlyFlight, FromTheStartUpBoxToQuitWithoutAKey) {
  const KeyEventCount keys;
  frmMain::Options options = testWindowOptions();
  options.showStartMessage = nullptr;  // the real start-up box, which waits for a person
  LiveWindow live(options);
  VirtualPad pad(PadKind::Gamepad);
  ASSERT_TRUE(pad.attached()) << SDL_GetError();
  const auto tap = [&](int button) {
    pad.press(button, true);
    live.ticks(2);
    pad.press(button, false);
    live.ticks(2);
  };

  // The box waits in its own event loop; the pad's South is pressed once it shows.
  bool boxShown = false;
  QTimer presser;
  QObject::connect(&presser, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr && box->text() == QString::fromUtf8(frmMain::kStartMessage)) {
      boxShown = true;
      pad.press(SDL_CONTROLLER_BUTTON_A, true);
    }
  });
  presser.start(50);
  ASSERT_TRUE(live.start());
  presser.stop();
  EXPECT_TRUE(boxShown);
  pad.press(SDL_CONTROLLER_BUTTON_A, false);
  ASSERT_TRUE(live.focusCanvas());  // as a window manager gives the new window the focus

  tap(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  tap(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  EXPECT_EQ(live.form->state().thrust, 0.003 + 0.003);

  // Back opens the help window and, once more, closes it; so does OK (South).
  for (const int closing : {SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_A}) {
    SCOPED_TRACE(closing == SDL_CONTROLLER_BUTTON_BACK ? "Back" : "South");
    tap(SDL_CONTROLLER_BUTTON_BACK);
    help::frmHelp* help = live.form->help().window();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(live.tickUntil([&] { return help->isVisible(); }));
    ASSERT_TRUE(live.tickUntil([&] { return QApplication::activeWindow() == help; }));
    tap(closing);
    ASSERT_TRUE(live.tickUntil([&] { return !help->isVisible(); }));
    ASSERT_TRUE(live.tickUntil([&] { return live.form->canvasControl().hasFocus(); }));
  }

  tap(SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(live.form->flight().paused());
  tap(SDL_CONTROLLER_BUTTON_START);  // read while the paused loop waits
  EXPECT_FALSE(live.form->flight().paused());
  live.ticks(20);
  EXPECT_NE(live.form->state().position.z, -80.0f);

  tap(SDL_CONTROLLER_BUTTON_Y);
  live.ticks(1);
  EXPECT_FALSE(live.form->state().thrust.has_value());
  EXPECT_EQ(live.form->state().position, (scene::Vector3{-17.5f, -59.5f, -80.0f}));

  EXPECT_EQ(live.endStatus, std::nullopt);
  tap(SDL_CONTROLLER_BUTTON_GUIDE);
  EXPECT_EQ(live.endStatus, 0);
  EXPECT_EQ(keys.count, 0);
}

// The pad reads the kept settings from the start, and what the controls dialog binds at once:
// a pad input pressed while the dialog waits is bound, and then flies.
TEST(PadSettings, TheKeptAndTheDialogsBindingsAndDeadZoneAreThePads) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/tarvolo.conf";
  {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[pad]\nmore_thrust = south\n[sticks]\nleft_dead_zone = 0.2\n");
  }
  frmMain::Options options = testWindowOptions();
  options.settingsPath = path;
  LiveWindow live(options);
  ASSERT_TRUE(live.start() && live.focusCanvas());
  VirtualPad pad(PadKind::Gamepad);
  ASSERT_TRUE(pad.attached());
  live.ticks(1);
  pad.set(SDL_CONTROLLER_AXIS_LEFTX, -8000);  // 0.24 of the travel: past the kept 0.2
  pad.press(SDL_CONTROLLER_BUTTON_A, true);
  live.ticks(1);
  EXPECT_EQ(live.keyEvents, (Events{{kLeft, true}, {kHome, true}}));
  pad.set(SDL_CONTROLLER_AXIS_LEFTX, 0);
  pad.press(SDL_CONTROLLER_BUTTON_A, false);
  live.ticks(1);
  live.keyEvents.clear();

  live.form->playerSettings().showControls();
  ControlsDialog* controls = live.form->playerSettings().controls();
  ASSERT_NE(controls, nullptr);
  const auto targets = ControlsDialog::rowTargets();
  controls->listen(static_cast<int>(
      std::find(targets.begin(), targets.end(), PadTarget{Action::NoseUp}) - targets.begin()));
  pad.press(SDL_CONTROLLER_BUTTON_X, true);
  ASSERT_TRUE(live.tickUntil([&] { return !controls->listening(); }));
  pad.press(SDL_CONTROLLER_BUTTON_X, false);
  live.ticks(1);
  EXPECT_EQ(live.keyEvents, Events{}) << "the pad flew while the dialog had the focus";
  controls->close();
  ASSERT_TRUE(live.focusCanvas());
  pad.press(SDL_CONTROLLER_BUTTON_X, true);
  live.ticks(1);
  EXPECT_EQ(live.keyEvents, (Events{{kDown, true}}));
  EXPECT_EQ(live.form->state().pitchInput, -kPitch);
}

}  // namespace

}  // namespace tarvolo
