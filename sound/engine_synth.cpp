// SPDX-License-Identifier: MIT
#include "sound/engine_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sound {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
/// Harmonics of the blade-pass tone, the fundamental included.
constexpr int kHarmonics = 8;
/// Each harmonic is this much weaker than the one below it: duller at idle, brighter at
/// full thrust.
constexpr double kIdleRolloff = 0.45;
constexpr double kFullRolloff = 0.7;
/// The peak level of the whole drone at idle and at full thrust.
constexpr double kIdleLevel = 0.06;
constexpr double kFullLevel = 0.45;
/// Depth of the throb at the shaft's rotation: three blades pass for each turn.
constexpr double kThrobDepth = 0.15;
constexpr double kBladesPerTurn = 3;
/// The air noise beside the tone, and where its low-pass filter cuts off, hertz.
constexpr double kNoiseLevel = 0.12;
constexpr double kIdleNoiseHz = 400;
constexpr double kFullNoiseHz = 1800;

double between(double idle, double full, double speed) { return idle + (full - idle) * speed; }

double speedFor(double thrust) {
  // Written so that not a number lands on 0 as well.
  return thrust > 0 ? std::min(thrust / EngineSynth::kFullThrust, 1.0) : 0.0;
}

}  // namespace

EngineSynth::EngineSynth(double sampleRateHz)
    : sampleRateHz_(sampleRateHz),
      slew_(1 - std::exp(-1 / (kSlewSeconds * sampleRateHz))),
      fadeStep_(1 / (kFadeSeconds * sampleRateHz)) {}

void EngineSynth::render(std::span<float> out, const SynthTarget& target) {
  const double speedTarget = speedFor(target.thrust);
  const double fadeTarget = target.audible ? 1 : 0;
  if (fade_ == 0 && !target.audible) {
    // Silent and staying so: nobody hears the engine, so nothing of it needs working out.
    std::ranges::fill(out, 0.0f);
    speed_ = speedTarget;
    return;
  }
  for (float& sample : out) {
    speed_ += (speedTarget - speed_) * slew_;
    // A linear ramp, so that silence is reached exactly.
    fade_ = fade_ < fadeTarget ? std::min(fade_ + fadeStep_, fadeTarget)
                               : std::max(fade_ - fadeStep_, fadeTarget);

    const double bladeHz = between(kIdleHz, kFullHz, speed_);
    bladePhase_ = std::fmod(bladePhase_ + kTwoPi * bladeHz / sampleRateHz_, kTwoPi);
    shaftPhase_ =
        std::fmod(shaftPhase_ + kTwoPi * bladeHz / kBladesPerTurn / sampleRateHz_, kTwoPi);

    // sin(k x) by the recurrence sin((k + 1) x) = 2 cos x sin(k x) - sin((k - 1) x).
    const double rolloff = between(kIdleRolloff, kFullRolloff, speed_);
    const double twiceCos = 2 * std::cos(bladePhase_);
    double below = 0;
    double current = std::sin(bladePhase_);
    double amplitude = 1;
    double tone = 0;
    double amplitudes = 0;
    for (int k = 1; k <= kHarmonics; ++k) {
      tone += amplitude * current;
      amplitudes += amplitude;
      const double next = twiceCos * current - below;
      below = current;
      current = next;
      amplitude *= rolloff;
    }
    tone /= amplitudes;  // at most 1

    // xorshift32: white noise in [-1, 1), then a one-pole low-pass.
    noiseState_ ^= noiseState_ << 13;
    noiseState_ ^= noiseState_ >> 17;
    noiseState_ ^= noiseState_ << 5;
    const double white = static_cast<double>(noiseState_) / 2147483648.0 - 1;
    const double cutoff = kTwoPi * between(kIdleNoiseHz, kFullNoiseHz, speed_) / sampleRateHz_;
    noise_ += (white - noise_) * (cutoff / (1 + cutoff));

    const double throb = (1 + kThrobDepth * std::sin(shaftPhase_)) / (1 + kThrobDepth);
    const double level = between(kIdleLevel, kFullLevel, speed_) * fade_;
    sample = static_cast<float>(level * throb * (tone + kNoiseLevel * noise_) / (1 + kNoiseLevel));
  }
}

}  // namespace sound
