#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The committed picture of the start view (docs/start-view.png, in the README and the
# software centre) is what the program shows now: a fresh one from scripts/start-view.sh
# differs from it in no more pixels than the software renderer's rounding can explain.
# Arguments: the program and the source directory.
set -euo pipefail
binary="$1"
source_dir="$2"
# A channel off by up to 8 % (about 20 of 255) is rounding; up to 0.5 % of the pixels may
# be off by more (anti-aliased edges). A change of layout, colour or scene is far more.
fuzz="8%"
max_differing_per_mille=5
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

"$source_dir/scripts/start-view.sh" "$binary" "$scratch/now.png"
committed="$source_dir/docs/start-view.png"
size_now="$(identify -format '%wx%h' "$scratch/now.png")"
size_committed="$(identify -format '%wx%h' "$committed")"
[ "$size_now" = "$size_committed" ] ||
  { echo "FAIL: docs/start-view.png is $size_committed, the program shows $size_now; run scripts/screenshot.sh"; exit 1; }
differing="$(compare -metric AE -fuzz "$fuzz" "$scratch/now.png" "$committed" null: 2>&1 || true)"
pixels=$(( ${size_now%x*} * ${size_now#*x} ))
echo "$differing of $pixels pixels differ by more than $fuzz"
[ "$differing" -le $(( pixels * max_differing_per_mille / 1000 )) ] ||
  { echo "FAIL: docs/start-view.png is out of date; run scripts/screenshot.sh"; exit 1; }
