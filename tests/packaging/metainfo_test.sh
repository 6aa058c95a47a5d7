#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The software-centre description as the build makes it (data/metainfo.cmake) for each
# combination of TARVOLO_HOMEPAGE and TARVOLO_SCREENSHOT_URL: appstreamcli's pedantic
# check remarks nothing, but url-homepage-missing without a homepage (AppStream 1.0);
# appstream-util's passes with both addresses, and without a homepage its only complaint
# is the missing <url>. The screenshot it declares is the
# README's picture, at that picture's size.
# Arguments: the source directory.
set -euo pipefail
source_dir="$1"
id=io.github.tarvolo.Tarvolo
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# shellcheck source=tests/packaging/appstream_check.sh
source "$source_dir/tests/packaging/appstream_check.sh"
home=https://example.org/tarvolo/
shot=https://example.org/tarvolo/start-view.png

# homepage | screenshot address | what appstream-util's strict check says ("OK" or its complaints)
while IFS='|' read -r homepage screenshot strict; do
  echo "homepage '$homepage', screenshot '$screenshot'"
  out="$scratch/$id.metainfo.xml"
  cmake -DINPUT="$source_dir/data/$id.metainfo.xml" -DOUTPUT="$out" -DTARVOLO_HOMEPAGE="$homepage" \
    -DTARVOLO_SCREENSHOT_URL="$screenshot" -P "$source_dir/data/metainfo.cmake"
  appstream_check "$out" "$homepage" || fail "appstreamcli --pedantic rejects it"
  # It ends with status 1 on any complaint; the complaints are what counts, one a line after
  # a bullet ("•" in a UTF-8 locale, "?" in the C locale): "tag-missing : <url> is not present".
  said="$(appstream-util validate --nonet "$out" 2>&1 |
    sed -nE 's/^[^[:alnum:][:space:]]+ +([a-z][a-z-]*) +: (.*)$/\1 : \2/p' || true)"
  [ -n "$said" ] || said=OK
  [ "$said" = "$strict" ] || fail "appstream-util says '$said', expected '$strict'"
  # Exactly the addresses given, each once.
  diff <(grep -o 'https\?://[^<]*' "$out") <(for address in $homepage $screenshot; do echo "$address"; done) ||
    fail "the addresses in it are not exactly the ones given"
  # The developer as AppStream 1.0 names one (0.16 reads it too), not the old <developer_name>.
  tr -d '\n' <"$out" | grep -q '<developer id="io\.github\.tarvolo">\s*<name>The Tarvolo developers</name>' ||
    fail "no <developer id=\"io.github.tarvolo\"> with its <name>"
  ! grep -n '<developer_name>' "$out" || fail "the deprecated <developer_name> is there"
  if [ -n "$screenshot" ]; then
    shot_size="$(file -b "$source_dir/docs/start-view.png" | grep -o '[0-9]* x [0-9]*')"
    declared="$(grep -o 'width="[0-9]*" height="[0-9]*"' "$out" | tr -dc '0-9 ' | sed 's/ / x /')"
    [ "$shot_size" = "$declared" ] || fail "docs/start-view.png is $shot_size, the metainfo says $declared"
    caption="$(sed -n 's|.*<caption>\(.*\)</caption>.*|\1|p' "$out")"
    [ "${#caption}" -le 50 ] || fail "the caption has ${#caption} characters, more than 50"
  fi
done <<ROWS
$home|$shot|OK
|$shot|tag-missing : <url> is not present
$home||OK
||tag-missing : <url> is not present
ROWS

# An address that is not http(s), or that would break the XML, stops the build.
for bad in 'ftp://example.org/' 'https://example.org/a<b' 'tarvolo.example.org'; do
  if cmake -DINPUT="$source_dir/data/$id.metainfo.xml" -DOUTPUT="$scratch/bad.xml" \
    -DTARVOLO_HOMEPAGE="$bad" -P "$source_dir/data/metainfo.cmake" >/dev/null 2>&1; then
    fail "the homepage '$bad' was taken"
  fi
done
echo "the metainfo passes both validators with and without its addresses"
