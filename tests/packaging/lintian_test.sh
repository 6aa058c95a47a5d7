#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Debian's package checker on the package CPack builds (debian_package_build): any error
# (E:) or warning (W:) fails; what it says besides (I:, P:, N:) is shown.
# Arguments: the package's directory.
set -euo pipefail
package_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

deb="$(ls "$package_dir"/tarvolo_*.deb)" || fail "no package in $package_dir"
status=0
lintian --info --display-info "$deb" >"$scratch/lintian.log" 2>"$scratch/lintian.err" || status=$?
cat "$scratch/lintian.log"
# lintian ends with status 2 when it could not check the package at all.
[ "$status" -le 1 ] || { cat "$scratch/lintian.err"; fail "lintian failed to run (status $status)"; }
if grep -E '^[EW]: ' "$scratch/lintian.log" >/dev/null; then
  fail "lintian reports errors or warnings on $(basename "$deb")"
fi
echo "lintian reports no error and no warning on $(basename "$deb")"
