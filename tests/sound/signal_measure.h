// SPDX-License-Identifier: MIT
#pragma once
// Measures of a recorded or synthesised sound: its loudness (RMS), its strongest
// frequency and the largest jump between neighbouring samples (a click).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>

namespace soundtest {

/// Root mean square of the samples.
inline double rms(std::span<const float> samples) {
  double sum = 0;
  for (const float s : samples) {
    sum += static_cast<double>(s) * s;
  }
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

/// The amplitude of the component at `hz` in the Hann-windowed samples (Goertzel).
inline double amplitudeAt(std::span<const float> samples, double rateHz, double hz) {
  const double w = 2 * std::numbers::pi * hz / rateHz;
  const double coefficient = 2 * std::cos(w);
  const double n = static_cast<double>(samples.size());
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n);
    const double s0 = hann * samples[i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  return std::sqrt(std::max(power, 0.0)) * 4 / n;  // the Hann window halves the amplitude
}

/// The frequency with the largest amplitude between `lowHz` and `highHz`, in steps of
/// `stepHz`.
inline double dominantFrequency(std::span<const float> samples, double rateHz, double lowHz = 20,
                                double highHz = 400, double stepHz = 0.25) {
  double best = lowHz, bestAmplitude = -1;
  for (double hz = lowHz; hz <= highHz; hz += stepHz) {
    const double a = amplitudeAt(samples, rateHz, hz);
    if (a > bestAmplitude) {
      bestAmplitude = a;
      best = hz;
    }
  }
  return best;
}

/// The largest difference between neighbouring samples, the first against `before`.
inline double largestStep(std::span<const float> samples, float before) {
  double largest = 0;
  for (const float s : samples) {
    largest = std::max(largest, std::abs(static_cast<double>(s) - before));
    before = s;
  }
  return largest;
}

/// The largest difference between neighbouring samples.
inline double largestStep(std::span<const float> samples) {
  return samples.empty() ? 0 : largestStep(samples, samples.front());
}

}  // namespace soundtest
