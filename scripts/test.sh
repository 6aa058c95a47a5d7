#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test; ends with CTest's summary and
# exits non-zero when a test fails. Each GUI test process starts its own Xvfb with Mesa's
# software OpenGL, so no display is needed and the user's is never touched. Arguments go
# to ctest (e.g. -LE gui for the layer without windows); BUILD_DIR, BUILD_TYPE,
# TARVOLO_WERROR and CMAKE_ARGS as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
scripts/build.sh
build_dir="${BUILD_DIR:-build}"

export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
mkdir -p -m 700 "$build_dir/xdg-runtime"
XDG_RUNTIME_DIR="$(cd "$build_dir/xdg-runtime" && pwd)"
export XDG_RUNTIME_DIR
# The program's settings file in the build directory, never the user's.
mkdir -p -m 700 "$build_dir/xdg-config"
XDG_CONFIG_HOME="$(cd "$build_dir/xdg-config" && pwd)"
export XDG_CONFIG_HOME
unset WAYLAND_DISPLAY

cd "$build_dir"
ctest --output-on-failure --timeout 300 -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" "$@"
