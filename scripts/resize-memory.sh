#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/resize-memory.sh drag|storm|largest [PROGRAM]: the program's resident memory
# through resizes made by another client, on a private 4096x3072 Xvfb: "drag" is three
# corner drags out to 1555x710 and back (200 sizes each way, 10 ms apart), "storm" 1000
# random sizes up to 4000x3000 (10 ms apart, the same sizes each run), "largest" one
# resize to 4000x3000. Then the window goes back to its design size; prints the memory at
# the start, the peak (sampled every 20 ms) and 5 s after the return. PROGRAM defaults to
# the built one (BUILD_DIR, default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
mode="$1"
program="${2:-$(pwd)/${BUILD_DIR:-build}/tarvolo}"
# shellcheck source=scripts/scratch.sh
source scripts/scratch.sh  # the memory sampler below ends with the program
# shellcheck source=scripts/private-xvfb.sh
source scripts/private-xvfb.sh
start_private_xvfb 4096x3072x24 "$scratch"
mkdir -m 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"

resident_mb() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$program_pid/status"; }

"$program" &
program_pid=$!
box="$(wait_for_window '^Tarvolo$')"
xdotool windowfocus --sync "$box" key Return
window="$(wait_for_window ' fps$')"
sleep 2
read -r width height < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ {split($2, a, "x"); print a[1], a[2]}')
start="$(resident_mb)"
echo 0 >"$scratch/peak"
(
  peak=0
  while kill -0 "$program_pid" 2>/dev/null; do
    kb="$(awk '/VmRSS/ {print $2}' "/proc/$program_pid/status" 2>/dev/null || echo 0)"
    [ "${kb:-0}" -gt "$peak" ] && { peak="$kb"; echo "$peak" >"$scratch/peak"; }
    sleep 0.02
  done
) &
case "$mode" in
  drag)
    for _ in 1 2 3; do
      for i in $(seq 0 199) $(seq 199 -1 0); do
        xdotool windowsize "$window" $((width + (1555 - width) * i / 199)) $((height + (710 - height) * i / 199))
        sleep 0.01
      done
    done ;;
  storm)
    RANDOM=20
    for _ in $(seq 1000); do
      xdotool windowsize "$window" $((RANDOM % 4000 + 1)) $((RANDOM % 3000 + 1))
      sleep 0.01
    done ;;
  largest)
    xdotool windowsize "$window" 4000 3000
    sleep 3 ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
xdotool windowsize "$window" "$width" "$height"
sleep 5
echo "$mode: resident $start MB at the start, peak $(awk '{printf "%.1f", $1 / 1024}' "$scratch/peak") MB," \
  "$(resident_mb) MB 5 s after the return to ${width}x${height}"
