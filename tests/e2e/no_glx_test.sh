#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On an X server without OpenGL (Xvfb started with -extension GLX) the program names the
# cause: once the start-up box is dismissed, one line "tarvolo: the display :N offers no
# OpenGL (GLX)" on standard error, the same in an error box, and status 1.
# Usage: no_glx_test.sh BINARY
set -euo pipefail
binary="$1"
here="$(dirname "$0")/../../scripts"
# shellcheck source=scripts/scratch.sh
source "$here/scratch.sh"
# shellcheck source=scripts/private-xvfb.sh
source "$here/private-xvfb.sh"
fail() {
  echo "FAIL: $*"
  echo "standard error:"
  cat "$scratch/err" 2>/dev/null || true
  exit 1
}

start_private_xvfb 1280x1024x24 "$scratch" -extension GLX || fail "no X server"
display="$DISPLAY"
xdpyinfo | grep -q '^ *GLX$' && fail "Xvfb offers GLX although started without it"

mkdir -m 700 "$scratch/runtime"
# (Under AddressSanitizer, leaks are the leak run's business: here only the line counts.)
env -i PATH="$PATH" HOME="$scratch" DISPLAY="$display" XDG_RUNTIME_DIR="$scratch/runtime" \
  ${LIBGL_ALWAYS_SOFTWARE:+LIBGL_ALWAYS_SOFTWARE=1} ASAN_OPTIONS=detect_leaks=0 LC_ALL=C.UTF-8 \
  "$binary" 2>"$scratch/err" &
program_pid=$!
# The start-up box, then the error box: both are called "Tarvolo"; Return dismisses each.
press_return_on_box() {
  local id=""
  for _ in $(seq 200); do
    id="$(xdotool search --onlyvisible --name '^Tarvolo$' 2>/dev/null | head -n1 || true)"
    [ -n "$id" ] && break
    kill -0 "$program_pid" 2>/dev/null || return 0
    sleep 0.05
  done
  [ -n "$id" ] || fail "no box"
  xdotool windowfocus --sync "$id" key Return
}
press_return_on_box
for _ in $(seq 200); do
  grep -q . "$scratch/err" && break
  sleep 0.05
done
press_return_on_box
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 1 ] || fail "status $status, not 1"
expected="tarvolo: the display $display offers no OpenGL (GLX)"
[ "$(cat "$scratch/err")" = "$expected" ] || fail "standard error is not the one line \"$expected\""
echo "$expected"
