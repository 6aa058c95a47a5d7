// SPDX-License-Identifier: MIT
#pragma once
// The flight's step: what one tick does to the flight, in the design's order, without a
// window. It owns the AircraftState, takes the flight's events (keys, pause, restart) and
// hands back what the window shows. The window then only dispatches, steps, renders and
// shows; a replay and the tests drive the same step.

#include "flight/aircraft_state.h"
#include "scene/scene.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace tarvolo {

/// Ticks a second: the canvas presents at most once a tick, so a tick is 1/60 s on every
/// screen.
inline constexpr double kTicksPerSecond = 60;

/// Sink rates at touchdown (scene units a second, the sink being minus the climb) up to
/// which a touchdown is smooth, and up to which it is firm; beyond, it is hard.
inline constexpr double kSmoothSinkAtMost = 1.5;
inline constexpr double kFirmSinkAtMost = 4.5;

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

/// The grade of a touchdown with this climb (scene units a second, negative: sinking).
TouchdownGrade touchdownGrade(double climb);

/// True when scene x and z lie inside the runway's own rectangle, the grey slab without the
/// dark base (x -20 to -15, z -95 to 95, edges included).
bool onRunway(float x, float z);

/// A touchdown: the tick on which the aircraft came down from the air onto the ground.
struct Touchdown {
  /// Inside the runway's own rectangle (x -20 to -15, z -95 to 95), at the position read
  /// at the top of the touchdown's tick.
  bool onRunway = false;
  /// The climb at touchdown, scene units a second (negative: sinking), as Climb: shows it.
  double climb = 0;
  TouchdownGrade grade = TouchdownGrade::Smooth;
  /// The step's tick count when it happened (ticks() before that step).
  std::uint64_t tick = 0;
  bool operator==(const Touchdown&) const = default;
};

/// What one tick hands back for the window to show. Everything is read at the top of the
/// tick, before the flight model moves the camera, as the design's readouts are.
struct StepReadings {
  /// The thrust the flight model applied in this tick (the thrust readout's value).
  std::optional<double> thrust;
  /// The camera's position read at the top of the tick, scene coordinates.
  scene::Vector3 position{};
  /// Scene units a second: the distance from the last tick's position to this one's, times
  /// kTicksPerSecond; 0 on the first tick and after a restart.
  double speed = 0;
  /// Height gained a second, scene units (negative when sinking), from the last tick's
  /// position as speed.
  double climb = 0;
  /// Degrees, the camera's forward axis seen from above: 0 along +z (down the runway from
  /// the start), growing toward +x (to the right); 0 to below 360.
  double headingDeg = 0;
  /// Degrees, positive with the right wing down (banked right), -180 to 180.
  double bankDeg = 0;
  /// Degrees, positive with the nose up, -90 to 90.
  double pitchDeg = 0;
  /// Set on the tick of a touchdown.
  std::optional<Touchdown> touchdown;
  bool operator==(const StepReadings&) const = default;
};

/// One flight: the AircraftState and the tick's steps on the camera frame and the scene.
class FlightStep {
 public:
  /// Called at the tick's thrust readout step, after the position read and before the flight
  /// model, with the thrust the flight model is about to apply.
  using ThrustReadout = std::function<void(const std::optional<double>& thrust)>;

  /// `root`'s Update is the scene's advance; `camera` is the aircraft. Both outlive the step.
  FlightStep(scene::Root& root, scene::Frame& camera);

  /// Places the camera at the runway start, as start-up does after the airfield is built:
  /// moved along its own axes from where the canvas put it (the scene origin, unrotated).
  void placeAtStart();

  /// Applies an event: a key down goes to the flight controls unless paused; a key up
  /// always clears the control inputs; Pause and Resume stop and go on; Restart puts the
  /// aircraft back as start-up does (paused or not; a pause stays).
  void handle(const FlightEvent& event);

  /// One tick: the position read, the thrust readout's value (handed to `thrustReadout`),
  /// the flight model, the scene's advance. While paused it does none of them and hands back
  /// the last readings without their touchdown. Throws Error on an invalid result, as the
  /// flight model does; ticks() then counts the tick.
  StepReadings step(const ThrustReadout& thrustReadout = {});

  bool paused() const { return paused_; }
  /// Ticks stepped since the flight began: paused ones not counted, never reset (Restart
  /// neither). An event handled before step k sees ticks() == k.
  std::uint64_t ticks() const { return ticks_; }
  AircraftState& state() { return state_; }
  const AircraftState& state() const { return state_; }

 private:
  /// Where the aircraft was at the top of the last tick, for speed, climb and touchdown.
  struct LastTop {
    scene::Vector3 position;
    bool airborne;
  };

  /// Readings of the camera's pose now, with `position` read at the tick's top.
  StepReadings poseReadings(const scene::Vector3& position) const;
  void restart();

  scene::Root& root_;
  scene::Frame& camera_;
  AircraftState state_;
  bool paused_ = false;
  std::uint64_t ticks_ = 0;
  std::optional<LastTop> lastTop_;
  StepReadings last_;
};

}  // namespace tarvolo
