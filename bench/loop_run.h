// SPDX-License-Identifier: MIT
#pragma once
// The tick benchmark's loop run (tick_bench --loop WxH SEGMENTS TICKS): the program's tick
// against the same-scene floor at one size, then with the sample count the canvas chooses.

#include <QSize>

namespace bench {

/// Ticks flown with the count the canvas chooses before it is read: enough for it to try
/// four samples, then one, at any size.
inline constexpr int kChoosingTicks = 150;
/// Ticks measured with the chosen count.
inline constexpr int kChosenTicks = 300;
/// The paced run: the program on its default path, the canvas presenting once a tick
/// (1/60 s), first choosing its count, then measured; the
/// floors paced the same way.
inline constexpr int kPacedChoosingTicks = 150;
inline constexpr int kPacedTicks = 300;

/// One size: the program (four samples) and the two floors alternating in segments (the
/// order turned every segment), then the program with the sample count it chooses, flat
/// out, then on its default path, paced by the canvas, against the floors paced the same
/// way. Prints one line of key=value figures for the parent.
void loopRun(QSize size, int segments, int ticks);

}  // namespace bench
