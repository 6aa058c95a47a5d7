#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the program (no tests, no benchmarks) and the Debian package
# tarvolo_VERSION_ARCH.deb with CPack, into the build directory (BUILD_DIR, default
# build/), and prints its path. The Maintainer comes from DEBFULLNAME and DEBEMAIL, else
# from the cache variable TARVOLO_DEB_MAINTAINER. Install it with
# `sudo apt install ./build/tarvolo_*.deb`, remove it with `sudo apt remove --purge tarvolo`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
TARVOLO_TESTS=OFF TARVOLO_BENCH=OFF scripts/build.sh
build_dir="${BUILD_DIR:-build}"
if ! log="$(cd "$build_dir" && cpack -G DEB 2>&1)"; then
  echo "$log"
  exit 1
fi
ls "$build_dir"/tarvolo_*.deb
