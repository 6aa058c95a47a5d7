# SPDX-License-Identifier: MIT
# Sourced, not run: the helpers of a private headless sway that the scripts and the tests share.
# wait_for_sway RUNTIME waits up to 10 s for the Wayland socket and the IPC socket sway makes
# in RUNTIME and sets socket (its name there) and ipc (its path), each empty if it never came.
# focused_window EXPRESSION prints the Python EXPRESSION of `window`, the focused node of
# sway's tree ({} when none), asked through the caller's on_sway.
wait_for_sway() {
  local runtime="$1"
  socket="" ipc=""
  for _ in $(seq 100); do
    socket="$(cd "$runtime" && ls wayland-* 2>/dev/null | grep -v lock | head -n1)" || socket=""
    ipc="$(ls "$runtime"/sway-ipc.* 2>/dev/null | head -n1)" || ipc=""
    [ -n "$socket" ] && [ -n "$ipc" ] && break
    sleep 0.1
  done
}
focused_window() {
  on_sway swaymsg -t get_tree | python3 -c '
import json, sys
def focused(node):
    if node.get("focused"):
        return node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = focused(child)
        if found:
            return found
window = focused(json.load(sys.stdin)) or {}
print(eval(sys.argv[1]))' "$1"
}
