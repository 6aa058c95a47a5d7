# SPDX-License-Identifier: MIT
# Sourced, not run: start_private_xvfb SCREEN DIR [OPTION...] starts Xvfb (SCREEN such as
# 1280x1024x24, 96 dots per inch, GLX, no TCP, then the OPTIONs, e.g. -extension GLX to take
# OpenGL away) on a free display, with Mesa's software OpenGL, so that
# nothing touches the user's display. It sets xvfb_pid (the caller's cleanup kills it) and
# exports DISPLAY, QT_QPA_PLATFORM=xcb and LIBGL_ALWAYS_SOFTWARE=1, and for the programs
# started on it a private runtime directory (XDG_RUNTIME_DIR=DIR/xdg-runtime, mode 0700), a
# private state folder, so that their flights never replace the user's last flight
# (XDG_STATE_HOME=DIR/xdg-state), and the locale C.UTF-8; the server's display number and messages go to DIR/xvfb.display and
# DIR/xvfb.log. Fails when Xvfb does not start.
# wait_for_window NAME prints the id of the first visible window whose name matches NAME.
start_private_xvfb() {
  local screen="$1" dir="$2"
  shift 2
  Xvfb -displayfd 3 -screen 0 "$screen" -dpi 96 +extension GLX -nolisten tcp -noreset "$@" \
    3>"$dir/xvfb.display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$dir/xvfb.display" ] && break
    sleep 0.1
  done
  if [ ! -s "$dir/xvfb.display" ]; then
    echo "Xvfb did not start:"
    cat "$dir/xvfb.log"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$dir/xvfb.display")" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
  unset WAYLAND_DISPLAY
  mkdir -p -m 700 "$dir/xdg-runtime" "$dir/xdg-state"
  export XDG_RUNTIME_DIR="$dir/xdg-runtime" XDG_STATE_HOME="$dir/xdg-state" LC_ALL=C.UTF-8
}

# The first visible window whose name matches $1, waiting up to 20 s. (xdotool's own
# --sync search ends with an X error when a window goes away while it looks.)
wait_for_window() {
  local id
  for _ in $(seq 400); do
    id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)" || id=""
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
