#!/usr/bin/env bash
# Installs what is missing, builds, and starts the simulator on the current display.
# BUILD_DIR, BUILD_TYPE and CMAKE_ARGS as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
exec "${BUILD_DIR:-build}/app/tarvolo"
