#!/usr/bin/env bash
# Builds the tick benchmark and runs it under a private Xvfb with Mesa's software OpenGL:
# the program's tick against a bare loop at 651 x 291 and 1280 x 720, the start-up times
# and the peak memory, printed as tables. Arguments go to the benchmark (segments and ticks
# a segment, default 8 100). BUILD_DIR chooses the build directory (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" --target tick_bench

# A private X server, so the benchmark never touches the user's display.
Xvfb -displayfd 4 -screen 0 1600x1600x24 -dpi 96 +extension GLX -nolisten tcp -noreset 4>"$build_dir"/xvfb-bench.display 2>"$build_dir"/xvfb-bench.log &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$build_dir"/xvfb-bench.display ] && break
  sleep 0.1
done
[ -s "$build_dir"/xvfb-bench.display ] || { echo "Xvfb did not start:"; cat "$build_dir"/xvfb-bench.log; exit 1; }
export DISPLAY=":$(head -n1 "$build_dir"/xvfb-bench.display)"
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
mkdir -p -m 700 "$build_dir/xdg-runtime"
XDG_RUNTIME_DIR="$(cd "$build_dir/xdg-runtime" && pwd)"
export XDG_RUNTIME_DIR
unset WAYLAND_DISPLAY

"$build_dir"/bench/tick_bench "$@"
