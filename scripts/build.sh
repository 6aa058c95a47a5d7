#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds. BUILD_DIR chooses the directory (default build/), BUILD_TYPE the
# build type (default RelWithDebInfo: optimised, with debug info), TARVOLO_TESTS and
# TARVOLO_BENCH (ON or OFF, default ON) whether the tests and the benchmarks are built,
# TARVOLO_WERROR (ON or OFF, default OFF) whether a compiler warning stops the build,
# CMAKE_ARGS adds options such as -DTARVOLO_SANITIZE=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DTARVOLO_TESTS="${TARVOLO_TESTS:-ON}" -DTARVOLO_BENCH="${TARVOLO_BENCH:-ON}" \
  -DTARVOLO_WERROR="${TARVOLO_WERROR:-OFF}" ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
