// SPDX-License-Identifier: MIT
#include "canvas/sample_choice.h"

#include "canvas/error.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace canvas {
namespace {

constexpr SampleChoice::Seconds kSixtyHertz{1.0 / 60};

}  // namespace

SampleChoice::SampleChoice(std::vector<int> counts, Seconds displayInterval)
    : counts_(std::move(counts)),
      interval_(displayInterval.count() > 0 ? displayInterval : kSixtyHertz) {
  if (counts_.empty() || std::ranges::any_of(counts_, [](int c) { return c < 1; })) {
    throw Error("SampleChoice: the sample counts must be at least 1, and there must be one");
  }
  std::ranges::sort(counts_, std::ranges::greater());
  const auto repeated = std::ranges::unique(counts_);
  counts_.erase(repeated.begin(), repeated.end());
  medians_.assign(counts_.size(), 0);
  window_.reserve(kWindowTicks);
}

void SampleChoice::resized() {
  medians_.assign(counts_.size(), 0);
  fewerGainNothing_ = false;
  switchTo(0, true);
  settling_ = kSettlingTicks;  // the driver makes its buffers anew at the new size
}

void SampleChoice::switchTo(std::size_t index, bool trying) {
  if (index != current_) {
    settling_ = kSettlingTicks;
  }
  steppedDown_ = trying && index == current_ + 1;
  current_ = index;
  trying_ = trying;
  window_.clear();
}

void SampleChoice::frameWorked(Seconds work) {
  if (settling_ > 0) {
    --settling_;
    return;
  }
  window_.push_back(work.count());
  if (window_.size() < static_cast<std::size_t>(kWindowTicks)) {
    return;
  }
  std::vector<double> sorted = window_;
  window_.clear();
  std::ranges::nth_element(sorted, sorted.begin() + kWindowTicks / 2);
  judge(sorted[kWindowTicks / 2]);
}

void SampleChoice::judge(double median) {
  const double interval = interval_.count();
  const std::size_t last = counts_.size() - 1;
  if (trying_) {
    medians_[current_] = median;
    if (steppedDown_ && median > kGainShare * medians_[current_ - 1]) {
      // Fewer samples gained nothing: the time goes elsewhere (a busy tick).
      fewerGainNothing_ = true;
      switchTo(current_ - 1, false);
    } else if (median <= kFitShare * interval || current_ == last) {
      // It fits with a margin, or it is the fewest there are.
      switchTo(current_, false);
    } else {
      switchTo(current_ + 1, true);
    }
    return;
  }
  // Chosen: the ratio of the trial medians predicts what the count above would take now.
  if (median > kMissShare * interval && current_ < last && !fewerGainNothing_) {
    medians_[current_] = median;  // what it takes now, to compare the fewer samples with
    switchTo(current_ + 1, true);
  } else if (current_ > 0 && medians_[current_ - 1] > 0 &&
             median * (medians_[current_ - 1] / medians_[current_]) <= kReturnShare * interval) {
    switchTo(current_ - 1, true);
  }
}

int rasterThreads(double screenPixels, int cores, std::chrono::duration<double> interval) {
  const double intervalMs = interval.count() > 0 ? 1000 * interval.count() : 1000.0 / 60;
  const double workMs = kSmoothedMsPerMegapixel * std::max(0.0, screenPixels) / 1e6;
  const double needed = std::ceil(workMs / (kRasterShare * intervalMs));
  return static_cast<int>(std::clamp(needed, 1.0, static_cast<double>(std::max(1, cores))));
}

}  // namespace canvas
