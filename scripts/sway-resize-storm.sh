#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/sway-resize-storm.sh [PROGRAM] [STORM]: starts a private headless sway (as the
# user nobody when run as root), PROGRAM on it (default: the bare Qt OpenGL window,
# build/bench/bare_gl_window; build/tarvolo, whose start-up box it dismisses, works too),
# makes its window floating and asks STORM sizes (default 5) one right after the other, then
# 640x360. It prints the size sway ends with and the configures the program was sent and
# answered (its Wayland protocol log): a size sway asked for last that never reached the
# program is sway's. BUILD_DIR chooses the build (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/private-sway.sh
source scripts/private-sway.sh
program="$(pwd)/${1:-${BUILD_DIR:-build}/bench/bare_gl_window}"
storm="${2:-5}"
[ -x "$program" ] || { echo "no $program: run scripts/build.sh first"; exit 1; }
for tool in sway swaymsg wtype runuser python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
scratch="$(mktemp -d)"
chmod 755 "$scratch"
runtime="$scratch/runtime"
mkdir -m 700 "$runtime"
if [ "$(id -u)" -eq 0 ]; then
  as_user() { runuser -u nobody -- "$@"; }
  chown nobody "$runtime"
else
  as_user() { "$@"; }
fi
cp "$program" "$scratch/program"
chmod 755 "$scratch/program"
cleanup() {
  local file
  for file in "$runtime/program.pid" "$runtime/sway.pid"; do
    [ -s "$file" ] && kill "$(cat "$file")" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
printf '%s\n' 'output HEADLESS-1 resolution 1280x800' 'default_border none' \
  'default_floating_border none' >"$scratch/sway.conf"
chmod 644 "$scratch/sway.conf"
as_user sh -c 'echo $$ >"$0"; exec "$@"' "$runtime/sway.pid" env -i PATH="$PATH" \
  XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$scratch/sway.conf" >"$scratch/sway.log" 2>&1 &
wait_for_sway "$runtime"
[ -n "$socket" ] && [ -n "$ipc" ] || { echo "sway did not start:"; cat "$scratch/sway.log"; exit 1; }
on_sway() { as_user env XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc" "$@"; }
as_user sh -c 'echo $$ >"$0"; exec "$@"' "$runtime/program.pid" env -i PATH="$PATH" HOME="$runtime" \
  XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
  LIBGL_ALWAYS_SOFTWARE=1 LC_ALL=C.UTF-8 "$scratch/program" >"$runtime/program.log" 2>&1 &
# The focused window: "NAME|WIDTHxHEIGHT".
focused() {
  focused_window '"%s|%sx%s" % (window.get("name"), window.get("rect", {}).get("width"), window.get("rect", {}).get("height"))'
}
window=""
for _ in $(seq 200); do
  window="$(focused)"
  case "$window" in
    Tarvolo\|*) on_sway wtype -s 400 -k Return -s 200 ;;
    *fps\|*|bare*) break ;;
  esac
  sleep 0.1
done
case "$window" in *fps\|*|bare*) ;; *) echo "the program's window never showed ($window)"; exit 1 ;; esac
on_sway swaymsg "floating enable, move position 0 0" >/dev/null
asked=()
for i in $(seq "$storm"); do
  asked+=("$(( 200 + (i * 97) % 900 ))x$(( 150 + (i * 53) % 600 ))")
  on_sway swaymsg "resize set width $(( 200 + (i * 97) % 900 )) px height $(( 150 + (i * 53) % 600 )) px" >/dev/null
done
asked+=(640x360)
on_sway swaymsg "resize set width 640 px height 360 px" >/dev/null
# sway's answers come within a few frames; the window is left to settle for 3 s.
sleep 3
echo "asked for, in order: ${asked[*]}"
echo "sway ends with:      $(focused | sed "s/.*|//")"
echo "the program was sent and answered (serial: size):"
sed 's/^\[[0-9. ]*\] *//' "$runtime/program.log" | python3 -c '
import re, sys
size = None
for line in sys.stdin:
    m = re.match(r"xdg_toplevel@\d+\.configure\((\d+), (\d+),", line)
    if m:
        size = m.group(1) + "x" + m.group(2)
    m = re.match(r"xdg_surface@\d+\.configure\((\d+)\)", line)
    if m:
        print("  sent %s: %s" % (m.group(1), size))
    m = re.match(r"-> xdg_surface@\d+\.ack_configure\((\d+)\)", line)
    if m:
        print("  answered %s" % m.group(1))'
