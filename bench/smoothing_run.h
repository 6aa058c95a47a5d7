// SPDX-License-Identifier: MIT
#pragma once
// The smoothing's cost alone (tick_bench --smoothing WxH ROUNDS [SAMPLES]): the program paced
// at the display's rate with its sample count fixed (1, its edges smoothed, unless SAMPLES
// says 4), against the floor of one sample paced the same way, in alternating rounds in one
// process. Steadier than the report's single paced runs: the ratio is taken a round each.

#include <QSize>

namespace bench {

/// Prints the share of a core of each way, a round each, and the median of the ratios.
void smoothingRun(QSize size, int rounds, int samples);

}  // namespace bench
