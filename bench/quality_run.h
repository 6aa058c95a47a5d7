// SPDX-License-Identifier: MIT
#pragma once
// The smoothing's quality run (tick_bench --quality): the canvas's renderer draws the
// airfield's reference views and a 1920 x 1080 start view each way it can, and each picture
// is compared with a 16-sample supersampled one of the same view.

namespace bench {

/// Prints, for each view and each way of drawing, the mean error a colour channel over the
/// view's edge pixels (those whose 16 samples are not all alike) against the supersampled
/// picture; then, for a roll down the runway, how much more than the supersampled pictures
/// each way's pictures change from frame to frame (flicker).
void qualityRun();

}  // namespace bench
