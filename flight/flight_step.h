// SPDX-License-Identifier: MIT
#pragma once
// The flight's step: what one tick does to the flight, in the design's order, without a
// window. It owns the AircraftState, takes the flight's events (keys, pause, restart) and
// hands back what the window shows. The window then only dispatches, steps, renders and
// shows; a replay and the tests drive the same step.

#include "flight/aircraft_state.h"
#include "scene/scene.h"

#include <cstdint>
#include <optional>

namespace tarvolo {

/// Ticks a second: the canvas presents at most once a tick, so a tick is 1/60 s on every
/// screen.
inline constexpr double kTicksPerSecond = 60;

/// An event that changes the flight, as the step receives it. Key codes are the design's
/// (35 End ... 40 Down, or any other key's code: its release still clears the controls).
struct FlightEvent {
  enum class Kind : std::uint8_t { KeyDown, KeyUp, Pause, Resume, Restart };
  Kind kind = Kind::KeyDown;
  std::int16_t keyCode = 0;
  std::int16_t shift = 0;
  bool operator==(const FlightEvent&) const = default;
};

/// How a touchdown went, by the sink rate at touchdown.
enum class TouchdownGrade : std::uint8_t { Smooth, Firm, Hard };

/// A touchdown: the tick on which the aircraft came down from the air onto the ground.
struct Touchdown {
  /// Inside the runway's own rectangle (x -20 to -15, z -95 to 95).
  bool onRunway = false;
  /// The climb at touchdown, scene units a second (negative: sinking), as Climb: shows it.
  double climb = 0;
  TouchdownGrade grade = TouchdownGrade::Smooth;
  /// The step's tick count when it happened.
  std::uint64_t tick = 0;
};

/// What one tick hands back for the window to show.
struct StepReadings {
  /// The thrust the flight model applied in this tick (the thrust readout's value).
  std::optional<double> thrust;
  /// The camera's position read at the top of the tick, scene coordinates.
  scene::Vector3 position{};
  /// Scene units a second along the track, from the last tick's move, at kTicksPerSecond.
  double speed = 0;
  /// Height gained a second, scene units (negative when sinking).
  double climb = 0;
  /// Degrees, 0 along +z (down the runway from the start), growing to the right (+x),
  /// 0 to below 360.
  double headingDeg = 0;
  /// Bank, degrees, positive with the left wing down? (see flight_step.cpp); pitch,
  /// degrees, positive nose up. For the attitude indicator.
  double bankDeg = 0;
  double pitchDeg = 0;
  /// Set on the tick of a touchdown.
  std::optional<Touchdown> touchdown;
};

/// One flight: the AircraftState and the tick's steps on the camera frame and the scene.
class FlightStep {
 public:
  /// `root`'s Update is the scene's advance; `camera` is the aircraft.
  FlightStep(scene::Root& root, scene::Frame& camera);

  /// Places the camera at the runway start, as start-up does after the airfield is built.
  void placeAtStart();

  /// Applies an event: a key down goes to the flight controls unless paused; a key up
  /// always clears the control inputs; Pause and Resume stop and go on; Restart puts the
  /// aircraft back as start-up does.
  void handle(const FlightEvent& event);

  /// One tick: the position read, the thrust readout's value, the flight model, the
  /// scene's advance. Does nothing but hand back the last readings while paused.
  StepReadings step();

  bool paused() const;
  /// Ticks stepped since the start (not counting paused ones, nor reset by Restart).
  std::uint64_t ticks() const;
  AircraftState& state();
  const AircraftState& state() const;
};

}  // namespace tarvolo
