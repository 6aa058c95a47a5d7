// SPDX-License-Identifier: MIT
#include "input/gamepad.h"

#include "input/x11_keyboard.h"

#include <QGuiApplication>

#include <SDL2/SDL.h>

#include <optional>
#include <utility>

namespace tarvolo {

namespace {

// Opens SDL's game controllers and joysticks and feeds their state into one PadKeys object, with
// each device known by its SDL instance id. poll drains SDL's event queue: an added device goes
// through open, a removed one through close, and a moved axis or button goes to keys_ if its
// device is open in the matching way. It then advances keys_ to the present and hands the
// collected keys, commands and inputs to the sink. If SDL does not start in the constructor,
// started_ stays false, and poll and the destructor return at once.
constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK;

PadTime ticksNow() { return PadTime{static_cast<PadTime::rep>(SDL_GetTicks64())}; }

std::optional<PadAxis> controllerAxis(int axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::StickX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::StickY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::RightTrigger;
    case SDL_CONTROLLER_AXIS_RIGHTX: return PadAxis::RightStickX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return PadAxis::RightStickY;
    default: return std::nullopt;
  }
}

// Newer SDL versions count more buttons than are listed here, such as paddles; those give none,
// and both poll and open skip them.
std::optional<PadButton> controllerButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_A: return PadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::East;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::West;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::North;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStickPress;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStickPress;
    default: return std::nullopt;
  }
}

/// Closes a device that Gamepad::open opened: its controller, which closes its joystick,
/// or the plain joystick.
void closeDevice(SDL_GameController* controller, SDL_Joystick* joystick) {
  // One handle is closed, not both: the joystick of a controller is borrowed from it, so closing
  // it here as well would drop a reference that open never took.
  if (controller != nullptr) {
    SDL_GameControllerClose(controller);
  } else {
    SDL_JoystickClose(joystick);
  }
}

}  // namespace

KeyRepeat keyboardRepeat() {
  KeyRepeat repeat;
  // On another platform, or when the X server gives no answer, the defaults of KeyRepeat stand.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    if (const auto server = askKeyRepeat()) {
      repeat.enabled = server->enabled;
      repeat.delay = std::chrono::milliseconds(server->delayMs);
      repeat.interval = std::chrono::milliseconds(server->intervalMs);
    }
  }
  return repeat;
}

Gamepad::Gamepad(KeyRepeat repeat, PadSettings settings) : keys_(repeat, std::move(settings)) {
  // SDL would otherwise turn SIGINT and SIGTERM into a quit event nobody reads; it needs
  // no window of its own to report the pads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // The hints are set before this call so that they already hold while SDL starts. SDL returns 0
  // for success.
  started_ = SDL_InitSubSystem(kSubsystems) == 0;
}

Gamepad::~Gamepad() {
  if (!started_) {
    return;
  }
  // Devices are closed while their subsystem still runs; quitting it first would leave these
  // handles dangling.
  for (auto& [instance, device] : devices_) {
    closeDevice(device.controller, device.joystick);
  }
  SDL_QuitSubSystem(kSubsystems);
  // SDL_WasInit returns the set of subsystems still running. SDL_Quit shuts all of them down
  // whoever started them, so it is called when none is left.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
    SDL_Quit();
  }
}

void Gamepad::setSettings(PadSettings settings) {
  // A change of settings comes with no SDL event to date it, so it takes the present time.
  keys_.setSettings(std::move(settings), ticksNow());
}

std::array<double, 2> Gamepad::stickPosition(Stick stick) const {
  return keys_.stickPosition(stick);
}

void Gamepad::poll(const std::function<void(const PadKeyEvent&)>& raise) {
  // Commands and inputs are still taken from keys_ in such a poll, and dropped because their
  // functions are empty.
  poll(PadSink{raise, {}, {}});
}

void Gamepad::poll(const PadSink& sink) {
  if (!started_) {
    return;
  }
  SDL_Event event;
  // This empties the whole SDL queue, including events of types not handled below, so another
  // reader of the queue in this process would miss them.
  while (SDL_PollEvent(&event) != 0) {
    // Changes carry the time of their event, not of the poll, so the spacing between two changes
    // read in one poll is kept.
    const PadTime at{event.common.timestamp};
    switch (event.type) {
      // SDL uses the field `which` in two ways: a device index when a device is added, an instance
      // id when it is removed. The two numbers must not be mixed up, as devices_ is keyed by
      // instance id.
      case SDL_JOYDEVICEADDED: open(event.jdevice.which); break;
      case SDL_JOYDEVICEREMOVED: close(event.jdevice.which, at); break;
      case SDL_CONTROLLERAXISMOTION: {
        const auto axis = controllerAxis(event.caxis.axis);
        // The check also drops events still queued for a device that is closed or was not opened.
        if (axis && openAs(event.caxis.which, true)) {
          keys_.setAxis(event.caxis.which, *axis, event.caxis.value, at);
        }
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        const auto button = controllerButton(event.cbutton.button);
        if (button && openAs(event.cbutton.which, true)) {
          keys_.setButton(event.cbutton.which, *button, event.cbutton.state == SDL_PRESSED, at);
        }
        break;
      }
      case SDL_JOYAXISMOTION: {
        // A gamepad's joystick reports its raw axes too; only plain joysticks count here.
        const auto axis = joystickAxis(event.jaxis.axis);
        if (axis && openAs(event.jaxis.which, false)) {
          keys_.setAxis(event.jaxis.which, *axis, event.jaxis.value, at);
        }
        break;
      }
      case SDL_JOYBUTTONDOWN:
      case SDL_JOYBUTTONUP: {
        const auto button = joystickButton(event.jbutton.button);
        if (button && openAs(event.jbutton.which, false)) {
          keys_.setButton(event.jbutton.which, *button, event.jbutton.state == SDL_PRESSED, at);
        }
        break;
      }
      default: break;
    }
  }
  // Runs after the queue is drained, so the changes are applied at their own times first, and also
  // in a poll without events, since a control held still sends none while its key repeats.
  keys_.advance(ticksNow());
  // The three kinds are handed over one after the other: keys, then commands, then inputs. Their
  // order relative to each other is not kept.
  for (const PadKeyEvent& key : keys_.take()) {
    if (sink.key) {
      sink.key(key);
    }
  }
  for (const PadTarget& command : keys_.takeCommands()) {
    if (sink.command) {
      sink.command(command);
    }
  }
  for (const PadInput input : keys_.takeInputs()) {
    if (sink.input) {
      sink.input(input);
    }
  }
}

void Gamepad::open(int index) {
  Device device;
  // A non-null controller is what marks the device as a gamepad from here on, for openAs and
  // closeDevice.
  if (SDL_IsGameController(index)) {
    device.controller = SDL_GameControllerOpen(index);
    device.joystick =
        device.controller != nullptr ? SDL_GameControllerGetJoystick(device.controller) : nullptr;
  } else {
    device.joystick = SDL_JoystickOpen(index);
  }
  if (device.joystick == nullptr) {
    // Gone again already, or not ours to open: that pad stays out.
    if (device.controller != nullptr) {
      SDL_GameControllerClose(device.controller);
    }
    return;
  }
  const int instance = SDL_JoystickInstanceID(device.joystick);
  // SDL counts how often a joystick is opened. For a device already in the map, this close undoes
  // just the second opening, and the handles in the map stay valid.
  if (instance < 0 || devices_.contains(instance)) {
    closeDevice(device.controller, device.joystick);
    return;
  }
  devices_[instance] = device;
  // A control held as the pad comes holds its key at once.
  const PadTime now = ticksNow();
  // SDL reports changes, so a stick or button that was already held would stay unnoticed until it
  // moved. Every control with a meaning here is therefore read once, all at the same time `now`.
  if (device.controller != nullptr) {
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) {
      if (const auto flying = controllerAxis(axis)) {
        keys_.setAxis(
            instance, *flying,
            SDL_GameControllerGetAxis(device.controller, static_cast<SDL_GameControllerAxis>(axis)),
            now);
      }
    }
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
      if (const auto flying = controllerButton(button)) {
        keys_.setButton(instance, *flying,
                        SDL_GameControllerGetButton(
                            device.controller, static_cast<SDL_GameControllerButton>(button)) != 0,
                        now);
      }
    }
  } else {
    // The counts come from the device. SDL gives a negative count on an error, and the loop then
    // does not run.
    for (int axis = 0; axis < SDL_JoystickNumAxes(device.joystick); ++axis) {
      if (const auto flying = joystickAxis(axis)) {
        keys_.setAxis(instance, *flying, SDL_JoystickGetAxis(device.joystick, axis), now);
      }
    }
    for (int button = 0; button < SDL_JoystickNumButtons(device.joystick); ++button) {
      if (const auto flying = joystickButton(button)) {
        keys_.setButton(instance, *flying, SDL_JoystickGetButton(device.joystick, button) != 0,
                        now);
      }
    }
  }
}

bool Gamepad::openAs(int instance, bool gamepad) const {
  const auto found = devices_.find(instance);
  // False both for an unknown instance and for one open as the other kind, so a gamepad's raw
  // joystick events do not count a second time beside its controller events.
  return found != devices_.end() && (found->second.controller != nullptr) == gamepad;
}

void Gamepad::close(int instance, PadTime at) {
  // A device that open turned away has no entry, and its removal ends here.
  const auto found = devices_.find(instance);
  if (found == devices_.end()) {
    return;
  }
  closeDevice(found->second.controller, found->second.joystick);
  devices_.erase(found);
  // What the device still held is let go at the time of the removal event; without this its keys
  // would stay down, as no more events come from it.
  keys_.remove(instance, at);
}

}  // namespace tarvolo
