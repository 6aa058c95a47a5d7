// SPDX-License-Identifier: MIT
// The engine's drone without any device: pitch and loudness rise with thrust, every change
// is smooth (no click), and muted it is exactly silent.
#include "sound/engine_synth.h"
#include "tests/sound/signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace sound {

namespace {

constexpr double kRate = 48000;
// A click is a jump far above what the loudest steady drone makes between two samples.
constexpr double kClickStep = 0.06;

std::vector<float> render(EngineSynth& synth, double seconds, SynthTarget target) {
  std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
  // In buffers of 512, as the output asks for them.
  for (std::size_t at = 0; at < out.size(); at += 512) {
    synth.render(std::span(out).subspan(at, std::min<std::size_t>(512, out.size() - at)), target);
  }
  return out;
}

/// One second of the settled drone at `thrust`.
std::vector<float> settled(double thrust) {
  EngineSynth synth(kRate);
  render(synth, 0.5, {thrust, true});
  return render(synth, 1.0, {thrust, true});
}

struct Level {
  double thrust;
  double lowestHz;
  double highestHz;
};

TEST(EngineSynth, PitchAndLoudnessRiseWithThrust) {
  // From a low idle near 38 Hz to about 125 Hz at full thrust (1.0, a little above the 0.75
  // that holds the aircraft up).
  const Level levels[] = {
      {0, 36, 40}, {0.25, 55, 65}, {0.5, 76, 87}, {0.75, 98, 109}, {1.0, 120, 130}};
  double lastHz = 0, lastRms = 0, idleRms = 0;
  for (const Level& level : levels) {
    SCOPED_TRACE(level.thrust);
    const std::vector<float> sound = settled(level.thrust);
    const double hz = soundtest::dominantFrequency(sound, kRate);
    const double loudness = soundtest::rms(sound);
    EXPECT_GE(hz, level.lowestHz);
    EXPECT_LE(hz, level.highestHz);
    EXPECT_GT(hz, lastHz);
    EXPECT_GT(loudness, lastRms);
    lastHz = hz;
    lastRms = loudness;
    if (level.thrust == 0) {
      idleRms = loudness;
    }
  }
  // A quiet idle: full thrust is more than 12 dB louder.
  EXPECT_GT(lastRms, 4 * idleRms);
  EXPECT_LT(idleRms, 0.05);
  EXPECT_GT(lastRms, 0.1);
}

TEST(EngineSynth, IsAToneWithHarmonicsAndNoiseNotAPureSine) {
  const std::vector<float> sound = settled(1.0);
  const double f0 = soundtest::dominantFrequency(sound, kRate);
  const double fundamental = soundtest::amplitudeAt(sound, kRate, f0);
  EXPECT_GT(soundtest::amplitudeAt(sound, kRate, 2 * f0), 0.3 * fundamental);
  EXPECT_GT(soundtest::amplitudeAt(sound, kRate, 3 * f0), 0.15 * fundamental);
  EXPECT_GT(soundtest::amplitudeAt(sound, kRate, 5 * f0), 0.03 * fundamental);
  // Noise between the harmonics, but far below them.
  const double between = soundtest::amplitudeAt(sound, kRate, 2.5 * f0);
  EXPECT_GT(between, 0.0005 * fundamental);
  EXPECT_LT(between, 0.1 * fundamental);
}

TEST(EngineSynth, TheThrobIsTheShaftsTurnAThirdOfTheBladeRate) {
  // A throb 15 % deep at f0 / 3 puts a side band of 7.5 % of the fundamental on either side
  // of it, at 2/3 and 4/3 of f0, where neither a harmonic nor a side band of one lies.
  for (const double thrust : {0.0, 1.0}) {
    SCOPED_TRACE(thrust);
    const std::vector<float> sound = settled(thrust);
    const double f0 = soundtest::dominantFrequency(sound, kRate);
    const double fundamental = soundtest::amplitudeAt(sound, kRate, f0);
    for (const double sideBand : {f0 * 2 / 3, f0 * 4 / 3}) {
      SCOPED_TRACE(sideBand);
      EXPECT_NEAR(soundtest::amplitudeAt(sound, kRate, sideBand) / fundamental, 0.075, 0.01);
    }
  }
}

TEST(EngineSynth, AnUnsetNegativeOrInvalidThrustIsIdleAndMoreThanFullIsFull) {
  const std::vector<float> idle = settled(0);
  EXPECT_EQ(settled(-0.003), idle);
  EXPECT_EQ(settled(std::numeric_limits<double>::quiet_NaN()), idle);
  EXPECT_EQ(settled(1.5), settled(1.0));
  EXPECT_EQ(settled(std::numeric_limits<double>::infinity()), settled(1.0));
}

TEST(EngineSynth, TheSameTargetsGiveTheSameSamples) {
  EXPECT_EQ(settled(0.4), settled(0.4));
  EXPECT_NE(settled(0.4), settled(0.403));
}

TEST(EngineSynth, StaysWithinFullScale) {
  for (const double thrust : {0.0, 0.5, 1.0}) {
    for (const float s : settled(thrust)) {
      ASSERT_LE(std::abs(s), 1.0f);
    }
  }
}

/// A change of the targets after the drone settled at `before`.
struct Change {
  const char* name;
  bool startsAudible;
  SynthTarget before;
  SynthTarget after;
};
void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }

const Change kChanges[] = {
    {"StartAtIdle", false, {0, false}, {0, true}},
    {"StartAtFullThrust", false, {1, false}, {1, true}},
    {"IdleToFull", true, {0, true}, {1, true}},
    {"FullToIdle", true, {1, true}, {0, true}},
    {"OneHomeStep", true, {0.501, true}, {0.504, true}},
    {"OneEndStep", true, {0.504, true}, {0.501, true}},
    {"MuteAtFullThrust", true, {1, true}, {1, false}},
    {"UnmuteAtFullThrust", true, {1, false}, {1, true}},
    {"MuteWhileThrustJumps", true, {0, true}, {1, false}},
};

class SynthChangeTest : public ::testing::TestWithParam<Change> {};

/// The largest step of the settled, audible drone at `target`'s thrust.
double steadyStep(const SynthTarget& target) {
  return soundtest::largestStep(settled(target.thrust));
}

TEST_P(SynthChangeTest, MakesNoClick) {
  const Change& change = GetParam();
  // During the change no two samples lie further apart than in the settled drone at either
  // thrust, give or take a margin; at ten moments of the waveform, so that a jump cannot hide in a
  // zero crossing.
  const double bound = 1.5 * std::max(steadyStep(change.before), steadyStep(change.after));
  for (int moment = 0; moment < 10; ++moment) {
    SCOPED_TRACE(moment);
    EngineSynth synth(kRate);
    std::vector<float> sound = render(synth, 0.3 + moment * 0.0017, change.before);
    if (!change.before.audible) {
      // Silent from the first sample on.
      EXPECT_EQ(soundtest::rms(sound), 0.0);
    }
    const std::vector<float> after = render(synth, 0.3, change.after);
    EXPECT_LE(soundtest::largestStep(after, sound.back()), bound);
    EXPECT_LT(soundtest::largestStep(after, sound.back()), kClickStep);
  }
}

INSTANTIATE_TEST_SUITE_P(, SynthChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(EngineSynth, TheLoudestSteadyDroneStaysWellBelowTheClickBound) {
  // So that the bound above would catch a jump of the gain.
  EXPECT_LT(soundtest::largestStep(settled(1.0)), 0.6 * kClickStep);
}

TEST(EngineSynth, MutedItIsExactlySilentWithin50Milliseconds) {
  EngineSynth synth(kRate);
  render(synth, 0.5, {1, true});
  const std::vector<float> fading = render(synth, 0.05, {1, false});
  EXPECT_GT(soundtest::rms(std::span(fading).first(240)), 0.0);  // it fades, not cuts
  EXPECT_EQ(fading.back(), 0.0f);
  EXPECT_TRUE(synth.silent());
  const std::vector<float> muted = render(synth, 1.0, {1, false});
  EXPECT_EQ(soundtest::rms(muted), 0.0);
  // Unmuted, it comes back.
  const std::vector<float> back = render(synth, 0.5, {1, true});
  EXPECT_GT(soundtest::rms(std::span(back).last(24000)), 0.1);
}

TEST(EngineSynth, AThrustChangedWhileSilentIsHeardAtOnceOnUnmute) {
  // Muted at idle until silent, then the thrust goes to full: unmuted, the drone fades in
  // at full pitch, with no glide up from idle.
  EngineSynth synth(kRate);
  render(synth, 0.3, {0, true});
  render(synth, 0.1, {0, false});
  ASSERT_TRUE(synth.silent());
  render(synth, 0.1, {1, false});
  const std::vector<float> unmuted = render(synth, 0.03, {1, true});
  EXPECT_NEAR(soundtest::dominantFrequency(unmuted, kRate), 125, 2);
}

TEST(EngineSynth, AThrustChangeReachesTheSoundWithin50Milliseconds) {
  EngineSynth synth(kRate);
  render(synth, 0.5, {0, true});
  render(synth, 0.05, {1, true});
  const std::vector<float> after = render(synth, 0.5, {1, true});
  const std::vector<float> full = settled(1.0);
  EXPECT_NEAR(soundtest::dominantFrequency(after, kRate), soundtest::dominantFrequency(full, kRate),
              0.5);
  EXPECT_NEAR(soundtest::rms(after), soundtest::rms(full), 0.02 * soundtest::rms(full));
}

}  // namespace

}  // namespace sound
