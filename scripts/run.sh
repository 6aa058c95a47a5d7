#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building and running the program need and is missing, builds only the
# program (no tests, no benchmarks), and starts the simulator on the current display;
# arguments go to the program (e.g. --help). BUILD_DIR, BUILD_TYPE and CMAKE_ARGS as for
# scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
TARVOLO_TESTS=OFF TARVOLO_BENCH=OFF scripts/build.sh
exec "${BUILD_DIR:-build}/tarvolo" "$@"
