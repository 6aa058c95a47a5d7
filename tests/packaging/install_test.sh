#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: exactly the expected files in the usual places,
# a menu entry and a software-centre description that the freedesktop and AppStream
# validators accept, an icon in both sizes and a manual page that groff reads cleanly.
# Arguments: the build directory and the source directory.
set -euo pipefail
build_dir="$1"
source_dir="$2"
id=io.github.tarvolo.Tarvolo
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$scratch" cmake --install "$build_dir" --prefix /opt/tarvolo-test >/dev/null
prefix="$scratch/opt/tarvolo-test"
diff -u "$source_dir/tests/packaging/installed_files.txt" <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
  fail "the installed tree differs from tests/packaging/installed_files.txt (- expected, + installed)"
[ -z "$(find "$scratch" -type l)" ] || fail "symbolic links installed: $(find "$scratch" -type l)"
[ -x "$prefix/bin/tarvolo" ] || fail "bin/tarvolo is not executable"

desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $id.desktop"
grep -qx 'Exec=tarvolo' "$desktop" || fail "Exec is not the installed binary's name"
grep -qx "Icon=$id" "$desktop" || fail "Icon is not $id"
grep -qx 'Categories=Game;Simulation;' "$desktop" || fail "Categories are not Game;Simulation;"

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $id.metainfo.xml"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
# The screenshot it names is the README's, made by scripts/screenshot.sh: same size.
shot_size="$(file -b "$source_dir/docs/start-view.png" | grep -o '[0-9]* x [0-9]*')"
declared="$(grep -o 'width="[0-9]*" height="[0-9]*"' "$metainfo" | tr -dc '0-9 ' | sed 's/ / x /')"
[ "$shot_size" = "$declared" ] || fail "docs/start-view.png is $shot_size, the metainfo says $declared"

file -b "$prefix/share/icons/hicolor/64x64/apps/$id.png" | grep -q '^PNG image data, 64 x 64,' ||
  fail "the 64 px icon is not a 64 x 64 PNG: $(file -b "$prefix/share/icons/hicolor/64x64/apps/$id.png")"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is not SVG"

man_page="$prefix/share/man/man6/tarvolo.6.gz"
warnings="$(zcat "$man_page" | groff -man -ww -z 2>&1)"
[ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
text="$(zcat "$man_page" | groff -man -Tutf8 -P-cbou 2>/dev/null)"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS 'EXIT STATUS'; do
  grep -qx "$section" <<<"$text" || fail "the manual page has no $section section"
done
grep -q '^TARVOLO(6)' <<<"$text" || fail "the manual page is not in section 6"
echo "installed tree, menu entry, metainfo, icons and manual page are as expected"
