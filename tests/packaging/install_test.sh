#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` into a scratch prefix: exactly the expected files in the usual places,
# a stripped binary, a menu entry and a software-centre description that the freedesktop
# and AppStream validators accept, an icon in both sizes and a manual page that groff and
# mandoc read cleanly and that lists the options.
# Arguments: the build directory and the source directory.
set -euo pipefail
build_dir="$1"
source_dir="$2"
id=io.github.tarvolo.Tarvolo
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# shellcheck source=tests/packaging/appstream_check.sh
source "$source_dir/tests/packaging/appstream_check.sh"

DESTDIR="$scratch" cmake --install "$build_dir" --prefix /opt/tarvolo-test --strip >/dev/null
prefix="$scratch/opt/tarvolo-test"
diff -u "$source_dir/tests/packaging/installed_files.txt" <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
  fail "the installed tree differs from tests/packaging/installed_files.txt (- expected, + installed)"
[ -z "$(find "$scratch" -type l)" ] || fail "symbolic links installed: $(find "$scratch" -type l)"
[ -x "$prefix/bin/tarvolo" ] || fail "bin/tarvolo is not executable"
file -b "$prefix/bin/tarvolo" | grep -q ', stripped' ||
  fail "cmake --install --strip left the binary unstripped: $(file -b "$prefix/bin/tarvolo")"

desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $id.desktop"
grep -qx 'Exec=tarvolo' "$desktop" || fail "Exec is not the installed binary's name"
grep -qx "Icon=$id" "$desktop" || fail "Icon is not $id"
grep -qx 'Categories=Game;Simulation;' "$desktop" || fail "Categories are not Game;Simulation;"

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
homepage="$(sed -n 's/^TARVOLO_HOMEPAGE:STRING=//p' "$build_dir/CMakeCache.txt")"
appstream_check "$metainfo" "$homepage" || fail "appstreamcli rejects $id.metainfo.xml"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT licence"
# The newest release it names, the manual page's and NEWS's newest dated release are the project's version.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")"
[ "$(grep -m1 -o '<release version="[^"]*"' "$metainfo")" = "<release version=\"$version\"" ] ||
  fail "the metainfo's newest release is not $version"
[ "$(grep '^Tarvolo ' "$source_dir/NEWS" | grep -vF '(unreleased)' | head -n1 | cut -d' ' -f2)" = "$version" ] ||
  fail "NEWS's newest released entry is not $version"
# Built without TARVOLO_HOMEPAGE and TARVOLO_SCREENSHOT_URL it names no address at all.
if [ -z "$(sed -n 's/^TARVOLO_HOMEPAGE:STRING=//p; s/^TARVOLO_SCREENSHOT_URL:STRING=//p' "$build_dir/CMakeCache.txt")" ]; then
  ! grep -n '://' "$metainfo" || fail "the metainfo names an address the build was not given"
fi

file -b "$prefix/share/icons/hicolor/64x64/apps/$id.png" | grep -q '^PNG image data, 64 x 64,' ||
  fail "the 64 px icon is not a 64 x 64 PNG: $(file -b "$prefix/share/icons/hicolor/64x64/apps/$id.png")"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is not SVG"

man_page="$prefix/share/man/man6/tarvolo.6.gz"
warnings="$(zcat "$man_page" | groff -man -ww -z 2>&1)"
[ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
text="$(zcat "$man_page" | groff -man -Tutf8 -P-cbou 2>/dev/null)"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS RECORDINGS FILES 'EXIT STATUS'; do
  grep -qx "$section" <<<"$text" || fail "the manual page has no $section section"
done
grep -q '^TARVOLO(6)' <<<"$text" || fail "the manual page is not in section 6"
zcat "$man_page" | grep -q "^\.TH TARVOLO 6 [0-9-]* \"Tarvolo $version\"" ||
  fail "the manual page is not for Tarvolo $version"
lint="$(zcat "$man_page" | mandoc -Tlint -W style 2>&1)" || true
[ -z "$lint" ] || fail "mandoc -Tlint reports: $lint"
options="$(sed -n '/^OPTIONS$/,/^KEYS$/p' <<<"$text")"
for option in '-h, --help' '-v, --version' '--record file' '--replay file' '--check file' \
  '--track file' '--plot file picture.svg' '-platform' '-display'; do
  grep -qF -- "$option" <<<"$options" || fail "the manual page's OPTIONS do not list $option"
done
echo "installed tree, menu entry, metainfo, icons and manual page are as expected"
