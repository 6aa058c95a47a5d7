#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the processor time the program takes flying and paused: starts it on a private
# Xvfb, dismisses the start-up message, reads its CPU time (/proc) over 5 s standing on the
# runway, presses P, reads it over 5 s paused, then quits with Ctrl+Q and prints the exit
# status. Usage: scripts/pause-cpu.sh [PROGRAM] (default build/tarvolo).
set -euo pipefail
cd "$(dirname "$0")/.."
program="${1:-build/tarvolo}"
dir="$(mktemp -d)"
source scripts/private-xvfb.sh
start_private_xvfb 1280x1024x24 "$dir"
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
"$program" --mute >"$dir/program.log" 2>&1 &
pid=$!
box=$(xdotool search --sync --onlyvisible --name '^Tarvolo$' | head -n1)
xdotool windowfocus --sync "$box" key Return
window=$(xdotool search --sync --onlyvisible --name ' fps$' | head -n1)
xdotool windowfocus --sync "$window"
sleep 1
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
share() { # percent of one core over $1 seconds
  local before after
  before=$(cpu)
  sleep "$1"
  after=$(cpu)
  echo "scale=1; ($after - $before) * 100 / $(getconf CLK_TCK) / $1" | bc
}
echo "flying: $(share 5) % of a core"
xdotool key p
sleep 1
echo "paused: $(share 5) % of a core"
xdotool key p ctrl+q
status=0
wait "$pid" || status=$?
echo "exit status after Ctrl+Q: $status"
