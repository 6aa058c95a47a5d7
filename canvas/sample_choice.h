// SPDX-License-Identifier: MIT
#pragma once
// SampleChoice: how many samples a pixel the canvas draws with, chosen from how long the
// frames' own work takes against the display's refresh interval. Plain C++: the canvas
// hands it the work of each frame (never the waits for the display or for pacing).

#include <chrono>
#include <vector>

namespace canvas {

/// Chooses the sample count: the most samples while a frame's work fits the refresh
/// interval with a margin, fewer where the most cannot keep up and fewer do help. Each
/// choice is tried over a window of frames (their median), so a slow one now and then
/// changes nothing; a
/// count given up at one size is taken again only when it is expected to fit well within
/// the interval, so a steady load never makes it go back and forth. A resize chooses anew.
class SampleChoice {
 public:
  using Seconds = std::chrono::duration<double>;

  /// `counts`: the sample counts to choose from (each at least 1, in any order; the most is
  /// tried first). `displayInterval`: the display's refresh interval (that of 60 Hz when
  /// not positive).
  SampleChoice(std::vector<int> counts, Seconds displayInterval);

  /// The sample count to draw the next frame with.
  int samples() const { return counts_[current_]; }
  /// The interval a frame's work has to fit.
  Seconds interval() const { return interval_; }

  /// A frame drawn with samples() took `work`: from the last present to the frame drawn,
  /// without the present itself or any wait for the display.
  void frameWorked(Seconds work);
  /// The view's size changed: the choice starts again from the most samples.
  void resized();

  /// Frames after a change of the count that are not counted (the driver makes its buffers).
  static constexpr int kSettlingTicks = 5;
  /// Frames whose median judges a count.
  static constexpr int kWindowTicks = 30;
  /// A count fits with a margin when its work takes at most this share of the interval.
  static constexpr double kFitShare = 0.8;
  /// A chosen count no longer keeps up once its work takes more than this share of it.
  static constexpr double kMissShare = 1.15;
  /// A count given up is taken again once it is expected to take at most this share.
  static constexpr double kReturnShare = 0.6;
  /// Fewer samples help only when they make the work faster than this share of the time
  /// with more (a frame busy with other things takes long whatever the count).
  static constexpr double kGainShare = 0.9;

 private:
  void switchTo(std::size_t index, bool trying);
  void judge(double median);

  std::vector<int> counts_;  // the most first
  Seconds interval_;
  std::size_t current_ = 0;
  bool trying_ = true;             // a trial: the count is judged once, then kept or left
  bool steppedDown_ = false;       // this trial came down from the count above
  bool fewerGainNothing_ = false;  // at this size, fewer samples were tried and did not help
  std::vector<double> medians_;    // seconds, by count index, as tried at this size; 0 unknown
  int settling_ = kSettlingTicks;
  std::vector<double> window_;
};

/// How much more a frame's processor time (all threads) weighs than its wall time when the
/// canvas hands the choice a frame's work: a count is kept while its processor time stays
/// within kFitShare / kProcessorWeight (60 %) of the interval, so four samples stay where
/// they are cheap (the design size) and not where they cost most of a core.
inline constexpr double kProcessorWeight = 4.0 / 3.0;

/// Processor time a frame of one sample with its edges smoothed takes Mesa's software
/// rasteriser, milliseconds of a core a megapixel (measured: docs/performance.md).
inline constexpr double kSmoothedMsPerMegapixel = 5.0;
/// The share of the refresh interval the rasteriser's threads may fill, for a margin: a
/// full HD screen then gets one thread, which holds 60 frames a second there at about two
/// thirds of a core where two threads take up to nine tenths (docs/performance.md).
inline constexpr double kRasterShare = 0.7;

/// How many threads Mesa's software rasteriser (llvmpipe) needs to draw a frame of
/// `screenPixels` (device pixels, the most a view can cover) within kRasterShare of
/// `interval`: at least 1, at most `cores` (the processors the process may use).
int rasterThreads(double screenPixels, int cores, std::chrono::duration<double> interval);

}  // namespace canvas
