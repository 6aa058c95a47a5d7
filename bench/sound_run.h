// SPDX-License-Identifier: MIT
#pragma once
// The engine sound's cost: the synthesiser's processor time for each second of sound.

namespace bench {

/// Renders a minute of the drone in the output's buffers (512 samples at 48 kHz) while the
/// thrust climbs from idle to full and back, and prints the processor time it took per
/// second of sound and as a share of one core.
void soundRun();

}  // namespace bench
