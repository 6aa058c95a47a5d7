#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program as a desktop starts it: no variable of ours, no test option. On a private X
# server (Xvfb under openbox) or a private headless sway as a plain user, it is flown with
# real keys (xdotool, wtype) and the pictures are taken by the X server (import) or the
# compositor (grim), never by the program. The view must be drawn from the first picture of
# the main window on and stay drawn through 30 s of flight, a storm of resizes, F11 in and
# out, and a minimise and restore; the caption's frame rate stays at most one frame a
# display refresh (60 Hz on both).
# With a third argument 0, 1 or 2, the program is started with that standard file closed, as
# some launchers and service managers start programs: it must show its view drawn at the
# rate of the display and end with status 0 when its window is closed.
# Usage: default_path_test.sh BINARY x11|sway [0|1|2]. Exits 77 (skipped) when sway cannot
# run as a plain user here.
set -euo pipefail
[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: $0 BINARY x11|sway [0|1|2]"; exit 2; }
binary="$1"
kind="$2"
closed="${3:-}"
case "$closed" in
  ""|0|1|2) ;;
  *) echo "usage: $0 BINARY x11|sway [0|1|2]"; exit 2 ;;
esac
# The program as started: directly, or through a shell that closes the standard file.
if [ -n "$closed" ]; then
  launch=(sh -c "exec $closed>&- \"\$0\"")
else
  launch=()
fi
flight_seconds=30
# The caption's rate is counted over the last second: a 60 Hz pace shows 60, or 61 when a
# second's window holds both of its ends.
max_fps=61

scratch="$(mktemp -d)"
chmod 755 "$scratch"
pids=()
pid_files=()  # of processes started as another user: runuser does not pass a kill on
cleanup() {
  local pid file
  for file in "${pid_files[@]}"; do
    [ -s "$file" ] && kill "$(cat "$file")" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  # Gone before their directory goes, so that nothing writes into it again.
  for file in "${pid_files[@]}"; do
    for _ in $(seq 40); do
      [ -s "$file" ] && kill -0 "$(cat "$file")" 2>/dev/null || break
      sleep 0.05
    done
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  cat "$scratch/program.log" "${runtime:-/nonexistent}/program.log" 2>/dev/null || true
  echo "FAIL: $*"
  exit 1
}

# --- The display server, and how this script acts on it -------------------------------
if [ "$kind" = x11 ]; then
  # shellcheck source=scripts/private-xvfb.sh
  source "$(dirname "$0")/../../scripts/private-xvfb.sh"
  start_private_xvfb 1280x1024x24 "$scratch" || fail "no X server"
  pids+=("$xvfb_pid")
  openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
  pids+=("$!")
  # The program starts once the window manager manages the screen, as on a desktop.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  runtime="$scratch/runtime"
  mkdir -m 700 "$runtime"
  run_program() {
    env -i PATH="$PATH" HOME="$scratch" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$runtime" \
      ${LIBGL_ALWAYS_SOFTWARE:+LIBGL_ALWAYS_SOFTWARE=1} LC_ALL=C.UTF-8 "${launch[@]}" "$binary" \
      >"$scratch/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
  }
  find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true; }
  caption() { xdotool getwindowname "$main_window" 2>/dev/null || true; }
  press() { xdotool windowactivate --sync "$1" key "$2" 2>/dev/null || xdotool key "$2"; }
  hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
  picture() { import -window "$main_window" -strip "png:$1"; }
  resize_to() { xdotool windowsize "$main_window" "$1" "$2"; }
  window_size() { xdotool getwindowgeometry "$main_window" 2>/dev/null | sed -n 's/.*Geometry: //p'; }
  minimise() { xdotool windowminimize --sync "$main_window"; }
  restore() { xdotool windowactivate --sync "$main_window"; }
  settle() { :; }
  close_window() { xdotool key --window "$main_window" alt+F4; }
elif [ "$kind" = sway ]; then
  for tool in sway grim wtype swaymsg runuser; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  # sway runs as a plain user, as on a desktop; as root it would refuse or take the
  # machine's seat. The program is copied where that user may run it.
  if [ "$(id -u)" -eq 0 ]; then
    as_user() { runuser -u nobody -- "$@"; }
    user=nobody
  else
    as_user() { "$@"; }
    user="$(id -un)"
  fi
  runtime="$scratch/runtime"
  mkdir -m 700 "$runtime"
  chown "$user" "$runtime"
  cp "$binary" "$scratch/tarvolo"
  chmod 755 "$scratch/tarvolo"
  printf '%s\n' 'output HEADLESS-1 resolution 1280x800' 'default_border none' \
    'default_floating_border none' 'focus_on_window_activation focus' >"$scratch/sway.conf"
  chmod 644 "$scratch/sway.conf"
  # Started as USER in the background, its process id written to FILE first.
  spawn_as_user() {
    local file="$1"
    shift
    pid_files+=("$file")
    as_user sh -c 'echo $$ >"$0"; exec "$@"' "$file" "$@" &
    pids+=("$!")
  }
  spawn_as_user "$runtime/sway.pid" env -i PATH="$PATH" XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$scratch/sway.conf" >"$scratch/sway.log" 2>&1
  for _ in $(seq 100); do
    socket="$(cd "$runtime" && ls wayland-* 2>/dev/null | grep -v lock | head -n1)" || socket=""
    ipc="$(ls "$runtime"/sway-ipc.* 2>/dev/null | head -n1)" || ipc=""
    [ -n "$socket" ] && [ -n "$ipc" ] && break
    sleep 0.1
  done
  [ -n "$socket" ] && [ -n "$ipc" ] || { echo "SKIP: sway did not start as $user:"; cat "$scratch/sway.log"; exit 77; }
  on_sway() { as_user env XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc" "$@"; }
  run_program() {
    spawn_as_user "$runtime/program.pid" env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
      WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland \
      ${LIBGL_ALWAYS_SOFTWARE:+LIBGL_ALWAYS_SOFTWARE=1} LC_ALL=C.UTF-8 "${launch[@]}" "$scratch/tarvolo" \
      >"$runtime/program.log" 2>&1
    program_pid=$!
  }
  # The focused window's title (sway has one program here, its windows one after another).
  focused_title() {
    on_sway swaymsg -t get_tree | tr ',' '\n' | grep -E '"(name|focused)"' |
      grep -A1 '"focused": true' | grep '"name"' | sed 's/.*"name": "\(.*\)"/\1/' | head -n1
  }
  find_window() { focused_title | grep -E "$1" || true; }
  caption() { focused_title; }
  # The virtual keyboard lives a moment before and after its keys, so the program has its
  # keymap and sees the release.
  press() { on_sway wtype -s 400 -k "$2" -s 200; }
  hold() { on_sway wtype -s 400 -P "$1" -s "$(( ${2%.*} * 1000 ))" -p "$1" -s 200; }
  picture() {
    if [ -n "${floating_size:-}" ]; then
      on_sway grim -g "0,0 ${floating_size}" "$runtime/shot.png"
    else
      on_sway grim "$runtime/shot.png"
    fi
    cp "$runtime/shot.png" "$1"
  }
  resize_to() {
    on_sway swaymsg "floating enable, resize set width $1 px height $2 px, move position 0 0" >/dev/null
    floating_size="${1}x${2}"
  }
  # The focused window's size as sway has laid it out, WIDTHxHEIGHT.
  window_size() {
    on_sway swaymsg -t get_tree | tr -d ' \n' | grep -o '"focused":true,[^}]*"rect":{[^}]*}' |
      sed 's/.*"width":\([0-9]*\),"height":\([0-9]*\)}/\1x\2/' | head -n1
  }
  minimise() { on_sway swaymsg "move scratchpad" >/dev/null; }
  restore() { on_sway swaymsg "scratchpad show, floating disable" >/dev/null; floating_size=""; }
  settle() { on_sway swaymsg "floating disable" >/dev/null; floating_size=""; }
  close_window() { on_sway swaymsg kill >/dev/null; }
else
  fail "unknown kind $kind"
fi

# --- What a picture must show -----------------------------------------------------------
# A picture of the main window; on the way, the first drawn picture comes once the window
# system has mapped the window, within first_wait seconds.
first_wait=3
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
# The share of the picture FILE's view area (right of the 104-pixel instrument column, under
# the menu bar) in colour COLOUR, 0 to 1.
share() {
  local mark='srgb(1,2,3)'  # a colour the scene never shows
  convert "$1" -crop "$2" +repage -fill "$mark" -opaque "$3" -fill black +opaque "$mark" \
    -fill white -opaque "$mark" -format '%[fx:mean]' info:
}
# The view is drawn: hardly any of its area shows the window's grey or black, and it holds
# more than one colour (the sky and the scene).
check_drawn() {
  local file="$scratch/$1.png" width height area grey black colours
  picture "$file" || fail "$1: no picture"
  width="$(identify -format '%w' "$file")"
  height="$(identify -format '%h' "$file")"
  area="$(( width - 104 ))x$(( height - 30 ))+104+30"
  grey="$(share "$file" "$area" 'srgb(239,239,239)')"
  black="$(share "$file" "$area" 'srgb(0,0,0)')"
  colours="$(convert "$file" -crop "$area" +repage -format '%k' info:)"
  cp "$file" "$scratch/last.png"
  awk -v g="$grey" -v b="$black" -v c="$colours" 'BEGIN { exit !(g < 0.05 && b < 0.05 && c > 1) }' ||
    fail "$1: the view is not drawn (grey $grey, black $black, $colours colours in ${width}x${height})"
}
# The caption shows the frame rate, above 0 and at most one frame a refresh.
check_rate() {
  local text rate
  for _ in $(seq 40); do
    text="$(caption)"
    rate="${text% fps}"
    [[ "$text" =~ ^[0-9.]+\ fps$ ]] && [ "${rate%.*}" -gt 0 ] && break
    sleep 0.1
  done
  [[ "$text" =~ ^[0-9.]+\ fps$ ]] || fail "$1: the caption reads \"$text\""
  [ "${rate%.*}" -gt 0 ] || fail "$1: the caption reads \"$text\""
  [ "${rate%.*}" -le "$max_fps" ] || fail "$1: $text, more than one frame a 60 Hz refresh"
}

# --- The flight -------------------------------------------------------------------------
run_program
box=""
for _ in $(seq 200); do
  box="$(find_window '^Tarvolo$')"
  [ -n "$box" ] && break
  sleep 0.05
done
[ -n "$box" ] || fail "no start-up box (the program: $(kill -0 $program_pid 2>/dev/null && echo running || echo ended); windows: $(for w in $(xdotool search --name . 2>/dev/null); do echo "$(xdotool getwindowname $w) $(xwininfo -id $w | grep -E "Map State|geometry" | tr -s " " | tr "\n" " ")"; done))"
press "$box" Return
main_window=""
for _ in $(seq 200); do
  main_window="$(find_window ' fps$')"
  [ -n "$main_window" ] && break
  sleep 0.05
done
[ -n "$main_window" ] || fail "no main window with a frame rate in its caption"
[ "$kind" = x11 ] || main_window="focused"
# Standing on the runway, untouched: nothing but the program asks the display server for
# pictures (a compositor that takes one repaints, which hid a view that stopped drawing).
sleep 3
check_rate "standing"
first_deadline=$(( SECONDS + first_wait ))
until (check_drawn "first frames" >/dev/null 2>&1); do
  [ $SECONDS -lt $first_deadline ] || check_drawn "first frames"
  sleep 0.1
done
if [ -n "$closed" ]; then
  close_window
  status=0
  wait "$program_pid" || status=$?
  [ "$status" -eq 0 ] || fail "with standard file $closed closed: status $status after the close"
  echo "the view was drawn on $kind with standard file $closed closed, and the close ended it"
  exit 0
fi
hold Home 2
check_rate "rolling"
start=$SECONDS
while [ $(( SECONDS - start )) -lt "$flight_seconds" ]; do
  check_drawn "flight at $(( SECONDS - start )) s"
  check_rate "flight at $(( SECONDS - start )) s"
  sleep 2
done
for i in $(seq 30); do
  resize_to $(( 500 + (i * 97) % 700 )) $(( 250 + (i * 53) % 500 ))
done
resize_to 900 500
# The window system answers the last resize before the program has drawn the window at
# its new size (on a loaded machine sway's grab showed the old, smaller window, drawn, a
# second later, its background black around it): the picture is taken once the window
# system has the window at that size, and the view must be drawn in it within resize_wait
# seconds. A window left at another size is told apart from a view that is not drawn.
# Under load sway now and then keeps a window at one of the storm's earlier sizes for good
# (seen with sway 1.7 and 1.10, the view drawn at that size, the flight going on; not yet
# explained): the last size is then asked for once more, as a person would drag again, and
# a window that still does not take it fails as such.
resize_wait=5
size_deadline=$(( SECONDS + resize_wait ))
asked_again=no
until [ "$(window_size)" = 900x500 ]; do
  if [ $SECONDS -ge $size_deadline ]; then
    [ "$asked_again" = no ] || fail "after the resizes: the window is $(window_size), not 900x500"
    echo "after the resizes: the window stayed $(window_size); 900x500 asked for again"
    asked_again=yes
    resize_to 900 500
    size_deadline=$(( SECONDS + resize_wait ))
  fi
  sleep 0.1
done
resize_deadline=$(( SECONDS + resize_wait ))
until (check_drawn "after the resizes" >/dev/null 2>&1); do
  [ $SECONDS -lt $resize_deadline ] || check_drawn "after the resizes"
  sleep 0.1
done
check_rate "after the resizes"
settle
sleep 1
check_drawn "tiled again"
press "$main_window" F11
sleep 2
check_drawn "full screen"
press "$main_window" F11
sleep 2
check_drawn "back from full screen"
check_rate "back from full screen"
minimise
sleep 1
restore
sleep 2
check_drawn "restored"
check_rate "restored"
echo "the view stayed drawn on $kind: $(caption)"
