#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the picture of the start view: starts BINARY on a private Xvfb with Mesa's
# software OpenGL, dismisses the start-up box with a real key press, waits until the main
# window shows the same picture twice, and writes the window's client area and menu bar to
# OUT (PNG). Builds and installs nothing: scripts/screenshot.sh does that first.
# Usage: scripts/start-view.sh BINARY OUT
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BINARY OUT"; exit 2; }
binary="$1"
out="$2"
# shellcheck source=scripts/scratch.sh
source "$(dirname "$0")/scratch.sh"

# shellcheck source=scripts/private-xvfb.sh
source "$(dirname "$0")/private-xvfb.sh"
start_private_xvfb 1280x1024x24 "$scratch" || { echo "start-view: no X server"; exit 1; }
# The program's defaults: it draws four samples a pixel on any machine that keeps up at this
# size, through a framebuffer of its own, whatever multisample formats the X server offers.
# A settings directory of its own: the picture is of the defaults, whatever the user keeps.
export XDG_RUNTIME_DIR="$scratch" XDG_CONFIG_HOME="$scratch/config" LC_ALL=C.UTF-8
unset QT_SCALE_FACTOR TARVOLO_SAMPLES

"$binary" &
program_pid=$!
box="$(wait_for_window '^Tarvolo$')" ||
  { echo "start-view: no start-up box"; exit 1; }
xdotool windowfocus --sync "$box" key Return
window="$(wait_for_window ' fps$')" ||
  { echo "start-view: no main window"; exit 1; }
# The readouts, from their one list (flight/readouts.txt): "left top width height" in pixels
# at the design size, each as far as the strip reaches (104 pixels; the view lies over the
# rest).
readouts="$(awk -F'|' '!/^#/ && NF == 7 {
  w = int($5 / 15); if (w > 104) w = 104
  print int($3 / 15), int($4 / 15), w, int($6 / 15) }' "$(dirname "$0")/../flight/readouts.txt")"
[ -n "$readouts" ] || { echo "start-view: no readouts in flight/readouts.txt"; exit 1; }
# True when the picture FILE shows the start view drawn: sky at the top of the 3D view
# (right of the 104-pixel instrument column, under the menu bar) and text in each of the
# readouts. Two blank pictures agree too, so agreeing alone proves nothing.
drawn() {
  local menu=$(( $(identify -format '%h' "$1") - 291 ))
  [ "$(convert "$1" -format "%[pixel:p{429,$((menu + 10))}]" info:)" = "srgb(0,255,255)" ] || return 1
  local left top width height
  while read -r left top width height; do
    [ "$(convert "$1" -crop "${width}x${height}+${left}+$((menu + top))" +repage -format '%k' info:)" -gt 1 ] || return 1
  done <<<"$readouts"
}

# The start view stands still: once two pictures of the drawn view agree, it is complete.
settled() { cmp -s "$scratch/a.png" "$scratch/b.png" && drawn "$scratch/b.png"; }
for _ in $(seq 50); do
  import -window "$window" -strip "png:$scratch/a.png"
  sleep 0.1
  import -window "$window" -strip "png:$scratch/b.png"
  settled && break
done
settled || { echo "start-view: the picture never settled on the drawn view"; exit 1; }
mkdir -p "$(dirname "$out")"
cp "$scratch/b.png" "$out"
echo "start-view: $out ($(file -b "$out" | grep -o '[0-9]* x [0-9]*'))"
