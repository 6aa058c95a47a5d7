#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The committed picture of the start view (docs/start-view.png, in the README and the
# software centre) is what the program shows now: a fresh one from scripts/start-view.sh
# agrees with it exactly outside the 3D view (the menu bar, and the strip of readouts, radar
# and attitude indicator, so that a readout added, moved or lost fails), and in the 3D view
# differs from it in no more pixels than the software renderer's rounding can explain.
# Arguments: the program and the source directory.
set -euo pipefail
binary="$1"
source_dir="$2"
# In the 3D view a channel off by up to 8 % (about 20 of 255) is rounding; up to 0.5 % of
# its pixels may be off by more (anti-aliased edges). A change of layout, colour or scene is
# far more.
fuzz="8%"
max_differing_per_mille=5
# The view's left edge and the client area's height at the design size, pixels.
view_left=104
client_height=291
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

"$source_dir/scripts/start-view.sh" "$binary" "$scratch/now.png"
committed="$source_dir/docs/start-view.png"
size_now="$(identify -format '%wx%h' "$scratch/now.png")"
size_committed="$(identify -format '%wx%h' "$committed")"
[ "$size_now" = "$size_committed" ] ||
  { echo "FAIL: docs/start-view.png is $size_committed, the program shows $size_now; run scripts/screenshot.sh"; exit 1; }
width=${size_now%x*}
height=${size_now#*x}
menu=$(( height - client_height ))

# The pixels of GEOMETRY (ImageMagick's WxH+X+Y) that differ by more than FUZZ.
differing() {
  convert "$scratch/now.png" -crop "$1" +repage "$scratch/a.png"
  convert "$committed" -crop "$1" +repage "$scratch/b.png"
  local count
  count="$(compare -metric AE -fuzz "$2" "$scratch/a.png" "$scratch/b.png" null: 2>&1 || true)"
  [[ "$count" =~ ^[0-9]+$ ]] || { echo "FAIL: compare gave \"$count\"" >&2; exit 1; }
  echo "$count"
}
strip="$(differing "${view_left}x${height}+0+0" 0)"
menu_bar="$(differing "$(( width - view_left ))x${menu}+${view_left}+0" 0)"
view_pixels=$(( (width - view_left) * client_height ))
view="$(differing "$(( width - view_left ))x${client_height}+${view_left}+${menu}" "$fuzz")"
echo "strip: $strip of $(( view_left * height )) pixels differ; menu bar right of it: $menu_bar;" \
  "view: $view of $view_pixels differ by more than $fuzz"
[ "$strip" = 0 ] && [ "$menu_bar" = 0 ] ||
  { echo "FAIL: docs/start-view.png is out of date outside the view; run scripts/screenshot.sh"; exit 1; }
[ "$view" -le $(( view_pixels * max_differing_per_mille / 1000 )) ] ||
  { echo "FAIL: docs/start-view.png is out of date; run scripts/screenshot.sh"; exit 1; }
