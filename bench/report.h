// SPDX-License-Identifier: MIT
#pragma once
// The tick benchmark's report: runs the loop and start-up runs, each in a fresh process of
// this program, and prints their figures as tables.

namespace bench {

/// Runs every measurement, `segments` rounds of `ticks` ticks for each loop run, and
/// prints the tables.
void report(int segments, int ticks);

}  // namespace bench
