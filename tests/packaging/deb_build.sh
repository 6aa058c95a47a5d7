#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package once for the tests that read it (debian_package, lintian): CPack
# with the Maintainer from DEBFULLNAME and DEBEMAIL, into a directory that holds only it.
# Arguments: the build directory and the directory for the package.
set -euo pipefail
build_dir="$(cd "$1" && pwd)"
out="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$out"
(cd "$scratch" && DEBFULLNAME="Tarvolo Packager" DEBEMAIL=packager@example.org \
  cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
mkdir -p "$out"
mv "$scratch"/out/tarvolo_*.deb "$out/"
echo "built $(cd "$out" && ls tarvolo_*.deb)"
