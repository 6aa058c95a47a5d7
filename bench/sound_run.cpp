// SPDX-License-Identifier: MIT
#include "bench/sound_run.h"

#include "sound/engine_sound.h"
#include "sound/engine_synth.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace bench {

namespace {

// Times the engine synthesiser by the calling thread's processor clock, so time spent waiting or
// in other threads stays out of the figure. The run renders its buffers back to back on this
// thread and divides the time by the seconds of sound made.
double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

void soundRun() {
  constexpr int kSeconds = 60;
  constexpr int kBuffer = 512;
  // A whole number at 48 kHz: 60 * 48000 / 512 = 5625 buffers, so the division drops no sound.
  constexpr int kBuffers = kSeconds * sound::kSampleRateHz / kBuffer;
  sound::EngineSynth synth(sound::kSampleRateHz);
  std::array<float, kBuffer> buffer{};
  volatile float sink = 0;  // keeps the samples from being optimised away
  const double start = threadSeconds();
  for (int i = 0; i < kBuffers; ++i) {
    // Up from idle to full thrust and back down, once over the minute.
    const double part = static_cast<double>(i) / kBuffers;
    // A triangle: a quarter of the way in gives half of full thrust, halfway gives full.
    const double thrust = 2 * std::min(part, 1 - part) * sound::EngineSynth::kFullThrust;
    synth.render(buffer, {thrust, true});
    sink = sink + buffer[i % kBuffer];
  }
  // 0.06 s spent on the 60 s would print as 1.00 ms and 0.100 %.
  const double perSecond = (threadSeconds() - start) / kSeconds;
  std::printf("\nEngine sound (the synthesiser alone, %d s of sound at %d Hz)\n\n", kSeconds,
              sound::kSampleRateHz);
  std::printf("| figure | value |\n|---|---|\n");
  std::printf("| processor time per second of sound | %.2f ms |\n", perSecond * 1e3);
  std::printf("| share of one core | %.3f %% |\n", perSecond * 100);
  std::fflush(stdout);
}

}  // namespace bench
