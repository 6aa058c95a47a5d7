# SPDX-License-Identifier: MIT
# Sourced, not run: makes a scratch directory ($scratch) and, when the script exits, ends
# the X server and the program it started (xvfb_pid, program_pid, when set) and removes
# the directory.
scratch="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
