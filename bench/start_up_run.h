// SPDX-License-Identifier: MIT
#pragma once
// The tick benchmark's start-up run (tick_bench --start-up WxH LAUNCH_NS): the start-up
// times, then the peak resident memory after a flight, in a fresh process.

#include <QSize>

#include <chrono>

namespace bench {

/// How long the replaced message box stays up, as a user reading it.
inline constexpr std::chrono::milliseconds kReadingTime{800};
/// Ticks flown after the first frame before the peak resident memory is read.
inline constexpr int kFlightTicks = 600;

/// The program's start: a message box like the program's, shown until "Return" after a
/// reading time; the times from launch to the box shown and from Return to the first
/// frame presented; then a flight at `size` and the peak resident memory.
void startUpRun(QSize size, double launchNs);

}  // namespace bench
