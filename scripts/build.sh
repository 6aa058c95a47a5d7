#!/usr/bin/env bash
# Configures and builds. BUILD_DIR chooses the directory (default build/), BUILD_TYPE the
# build type (default RelWithDebInfo: optimised, with debug info), CMAKE_ARGS adds options
# such as -DTARVOLO_SANITIZE=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
