// SPDX-License-Identifier: MIT
#pragma once
// The engine's drone, synthesised sample by sample: a propeller's blade-pass tone with its
// harmonics, a light throb at the shaft's rotation and a little filtered noise (the air).
// Pitch, loudness and brightness rise with thrust. Plain C++: no device, no window; the
// same targets give the same samples.

#include <cstddef>
#include <cstdint>
#include <span>

namespace sound {

/// What the sound is heading for; the synthesiser smooths every change itself.
struct SynthTarget {
  /// The aircraft's thrust, scene units per tick; 0 (also for an unset thrust) is idle.
  /// Not a number or negative counts as 0.
  double thrust = 0;
  /// False fades the sound out to exact silence (muted, or the window cannot be seen).
  bool audible = true;
};

class EngineSynth {
 public:
  /// A synthesiser for `sampleRateHz` samples a second, starting silent (it fades in when
  /// audible) at idle.
  explicit EngineSynth(double sampleRateHz);

  /// Writes the next samples, mono, each in [-1, 1], heading for `target`.
  void render(std::span<float> out, const SynthTarget& target);

  /// True once the fade-out is over: every sample from here on is 0 until the target is
  /// audible again.
  bool silent() const { return fade_ == 0; }

  /// The thrust at which the drone reaches its highest pitch and loudness, scene units per
  /// tick (a little above the 0.75 that holds the aircraft up); more sounds the same.
  static constexpr double kFullThrust = 1.0;
  /// Blade-pass frequency at idle and at full thrust, hertz.
  static constexpr double kIdleHz = 38;
  static constexpr double kFullHz = 125;
  /// The time constant of the slew of pitch and loudness after a change of thrust, seconds.
  static constexpr double kSlewSeconds = 0.008;
  /// How long the fade in or out takes from full to silence, seconds.
  static constexpr double kFadeSeconds = 0.03;

 private:
  double sampleRateHz_;
  double slew_;            // one-pole coefficient for the engine's speed, per sample
  double fadeStep_;        // change of the fade a sample
  double speed_ = 0;       // 0 idle .. 1 full thrust, smoothed
  double fade_ = 0;        // 0 silent .. 1 audible, ramped
  double bladePhase_ = 0;  // radians, [0, 2 pi)
  double shaftPhase_ = 0;  // radians, [0, 2 pi)
  double noise_ = 0;       // the low-passed noise
  std::uint32_t noiseState_ = 0x9E3779B9u;
};

}  // namespace sound
