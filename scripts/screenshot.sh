#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README's and the software centre's picture of the start view,
# docs/start-view.png (or the path given): installs what is missing, builds, and takes the
# picture with scripts/start-view.sh. The test start_view_picture fails while the
# committed picture differs from what the program shows. BUILD_DIR, BUILD_TYPE and
# CMAKE_ARGS as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh screenshot
TARVOLO_TESTS=OFF TARVOLO_BENCH=OFF scripts/build.sh
scripts/start-view.sh "${BUILD_DIR:-build}/tarvolo" "${1:-docs/start-view.png}"
