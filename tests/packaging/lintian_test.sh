#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Debian's package checker on the package CPack builds (debian_package_build): any error
# (E:) or warning (W:) fails; what it says besides (I:, P:, N:) is shown. One warning is
# expected of a package built without a homepage on Debian 13: lintian passes on AppStream
# 1.0's url-homepage-missing as appstream-metadata-validation-failed, without its words, so
# the packaged description is checked again here and the warning is allowed only when
# url-homepage-missing is what appstreamcli has to say.
# Arguments: the package's directory.
set -euo pipefail
package_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# shellcheck source=tests/packaging/appstream_check.sh
source "$(dirname "$0")/appstream_check.sh"

deb="$(ls "$package_dir"/tarvolo_*.deb)" || fail "no package in $package_dir"
status=0
lintian --info --display-info "$deb" >"$scratch/lintian.log" 2>"$scratch/lintian.err" || status=$?
cat "$scratch/lintian.log"
# lintian ends with status 2 when it could not check the package at all.
[ "$status" -le 1 ] || { cat "$scratch/lintian.err"; fail "lintian failed to run (status $status)"; }
complaints="$(grep -E '^[EW]: ' "$scratch/lintian.log" || true)"
if [ "$(sed -E 's/^W: tarvolo: appstream-metadata-validation-failed .*/expected/' <<<"$complaints")" = expected ]; then
  dpkg-deb -x "$deb" "$scratch/tree"
  metainfo="$(ls "$scratch"/tree/usr/share/metainfo/*.metainfo.xml)"
  ! grep -q '<url type="homepage">' "$metainfo" || fail "lintian rejects the description, which has a homepage"
  appstream_check "$metainfo" "" || fail "lintian rejects the packaged description"
  grep -q url-homepage-missing <(appstreamcli validate --no-net "$metainfo" 2>&1) ||
    fail "lintian rejects the description, but not for its missing homepage"
  echo "the one warning is AppStream's url-homepage-missing: the package was built without TARVOLO_HOMEPAGE"
  complaints=""
  besides=" besides that one"
fi
if [ -n "$complaints" ]; then
  fail "lintian reports errors or warnings on $(basename "$deb")"
fi
echo "lintian reports no error and no warning${besides:-} on $(basename "$deb")"
