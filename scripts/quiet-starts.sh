#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/quiet-starts.sh [STARTS] [WORKERS]: starts the built program STARTS times (default
# 200) as a person would, each time: dismisses the start-up box with Return, flies about
# 2 s with thrust, and closes the window with Alt+F4 under openbox. WORKERS (default 4)
# private Xvfb servers, each with openbox, run the starts side by side. Fails unless every
# start ended with status 0 and wrote nothing on standard error; lists what was written.
# BUILD_DIR chooses the build (default build/); run scripts/build.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
starts="${1:-200}"
workers="${2:-4}"
binary="$(pwd)/${BUILD_DIR:-build}/tarvolo"
[ -x "$binary" ] || { echo "no $binary: run scripts/build.sh first"; exit 1; }
scratch="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$scratch"' EXIT

# One start on this worker's display; its stderr goes to $1.err, its outcome to $1.result.
one_start() {
  local out="$1" pid box window status
  "$binary" 2>"$out.err" &
  pid=$!
  box="$(wait_for_window '^Tarvolo$')" || box=""
  if [ -z "$box" ]; then
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    echo "no start-up box" >"$out.result"; return
  fi
  xdotool windowactivate --sync "$box" key Return 2>/dev/null ||
    xdotool windowfocus --sync "$box" key Return
  window="$(wait_for_window ' fps$')" || window=""
  if [ -z "$window" ]; then
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    echo "no main window" >"$out.result"; return
  fi
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool key --delay 40 Home Home Home Home Home || true
  sleep 2
  xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null ||
    xdotool key --window "$window" alt+F4
  status=0
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"; wait "$pid" 2>/dev/null || true
    echo "still running 10 s after Alt+F4" >"$out.result"; return
  fi
  wait "$pid" || status=$?
  echo "status $status" >"$out.result"
}

worker() {
  local id="$1" count="$2" dir="$scratch/worker$1" xvfb_pid wm_pid
  mkdir -p "$dir" && mkdir -m 700 "$dir/runtime"
  # shellcheck source=scripts/private-xvfb.sh
  source scripts/private-xvfb.sh
  start_private_xvfb 1280x1024x24 "$dir" || { echo "worker $id: no X server"; return 1; }
  export XDG_RUNTIME_DIR="$dir/runtime"
  openbox >"$dir/openbox.log" 2>&1 &
  wm_pid=$!
  # The worker runs in a subshell of its own: its X server and window manager end with it,
  # even when it stops early.
  trap 'kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  for i in $(seq "$count"); do
    one_start "$dir/start$i"
  done
  kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
}

for w in $(seq "$workers"); do
  share=$(( starts / workers + (w <= starts % workers ? 1 : 0) ))
  worker "$w" "$share" &
done
wait

total=0 quiet=0
for result in "$scratch"/worker*/start*.result; do
  total=$((total + 1))
  err="${result%.result}.err"
  if [ "$(cat "$result")" = "status 0" ] && [ ! -s "$err" ]; then
    quiet=$((quiet + 1))
  else
    echo "start ${result#"$scratch"/}: $(cat "$result"); standard error:"
    sed 's/^/  /' "$err"
  fi
done
echo "$total starts: $quiet ended with status 0 and an empty standard error"
[ "$total" -eq "$starts" ] && [ "$quiet" -eq "$starts" ]
