#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Where the package's Maintainer comes from, as Debian's own tools take it: DEBFULLNAME
# and DEBEMAIL when set (DEBEMAIL alone when it holds "Name <address>"), else the cache
# variable TARVOLO_DEB_MAINTAINER; with neither no package is made, and CPack says why.
# Arguments: the build directory.
set -euo pipefail
build_dir="$(cd "$1" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# DEBFULLNAME | DEBEMAIL | TARVOLO_DEB_MAINTAINER | the Maintainer field, or "none" for no package
row=0
while IFS='|' read -r full_name email configured expected; do
  row=$((row + 1))
  out="$scratch/out$row"
  environment=(env -u DEBFULLNAME -u DEBEMAIL)
  [ -z "$full_name" ] || environment+=("DEBFULLNAME=$full_name")
  [ -z "$email" ] || environment+=("DEBEMAIL=$email")
  status=0
  (cd "$scratch" && "${environment[@]}" cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out" \
    -D "CPACK_TARVOLO_DEB_MAINTAINER=$configured" >"$scratch/cpack.log" 2>&1) || status=$?
  echo "DEBFULLNAME '$full_name', DEBEMAIL '$email', TARVOLO_DEB_MAINTAINER '$configured'"
  if [ "$expected" = none ]; then
    [ "$status" -ne 0 ] || fail "a package was made without a maintainer"
    grep -q 'The Debian package needs a maintainer' "$scratch/cpack.log" ||
      { cat "$scratch/cpack.log"; fail "CPack did not say that the maintainer is missing"; }
    [ -z "$(ls "$out"/*.deb 2>/dev/null)" ] || fail "a package was left behind"
  else
    [ "$status" -eq 0 ] || { cat "$scratch/cpack.log"; fail "cpack failed"; }
    said="$(dpkg-deb --field "$out"/tarvolo_*.deb Maintainer)"
    [ "$said" = "$expected" ] || fail "Maintainer is '$said', expected '$expected'"
  fi
done <<'ROWS'
Jo Packager|jo@example.org||Jo Packager <jo@example.org>
Jo Packager|jo@example.org|Configured One <one@example.org>|Jo Packager <jo@example.org>
|Jo Packager <jo@example.org>|Configured One <one@example.org>|Jo Packager <jo@example.org>
||Configured One <one@example.org>|Configured One <one@example.org>
|jo@example.org|Configured One <one@example.org>|Configured One <one@example.org>
Jo Packager||Configured One <one@example.org>|Configured One <one@example.org>
|||none
||The Tarvolo developers|none
||nobody@example.org|none
ROWS
echo "the Maintainer comes from DEBFULLNAME and DEBEMAIL, else TARVOLO_DEB_MAINTAINER, else no package"
