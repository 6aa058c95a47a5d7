#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the tick benchmark and runs it under a private Xvfb with Mesa's software OpenGL:
# the program's tick against the same-scene floor at 651 x 291, 1280 x 720 and 1920 x 1080
# (and at 1920 x 1080 with the program and the X server on four and on two processors), the sample
# count the canvas chooses, the start-up times and the peak memory, printed as tables.
# Arguments go to the benchmark (segments and ticks a segment, default 8 100). BUILD_DIR
# chooses the build directory (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DTARVOLO_BENCH=ON \
  ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" --target tick_bench

# A private X server, so the benchmark never touches the user's display.
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null || true' EXIT
# shellcheck source=scripts/private-xvfb.sh
source scripts/private-xvfb.sh
# Room for a 2560 x 1600 view beside the strip, grown for it, and, below it, the
# two floors' windows of the same size.
start_private_xvfb 3200x5000x24 "$build_dir"
export TARVOLO_BENCH_XSERVER_PID="$xvfb_pid"
mkdir -p -m 700 "$build_dir/xdg-runtime"
XDG_RUNTIME_DIR="$(cd "$build_dir/xdg-runtime" && pwd)"
export XDG_RUNTIME_DIR

"$build_dir"/bench/tick_bench "$@"
