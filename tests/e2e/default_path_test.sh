#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program as a desktop starts it: no variable of ours, no test option. On a private X
# server (Xvfb under openbox) or a private headless sway as a plain user, it is flown with
# real keys (xdotool, wtype) and the pictures are taken by the X server (import) or the
# compositor (grim), never by the program. The view must be drawn from the first picture of
# the main window on and stay drawn through 30 s of flight, a storm of resizes that ends at
# the last size asked, F11 in and out, and a minimise and restore, every wait ending on the
# window system's answer (sway's events and tree) within a deadline; the caption's frame
# rate stays at most one frame a display refresh (60 Hz on both).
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
  # A storm of sizes given as WxH arguments, one right after the other.
  storm() {
    local size
    for size in "$@"; do
      resize_to "${size%x*}" "${size#*x}"
    done
  }
  # X loses no size: there is always more to wait for, within the deadlines.
  next_event() { sleep 0.1; }
  to_corner() { true; }
  full_screen() { xprop -id "$main_window" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; }
  minimise() { xdotool windowminimize --sync "$main_window"; }
  restore() { xdotool windowactivate --sync "$main_window"; }
  settle() { :; }
  close_window() { press "$main_window" alt+F4; }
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
  # shellcheck source=scripts/private-sway.sh
  source "$(dirname "$0")/../../scripts/private-sway.sh"
  wait_for_sway "$runtime"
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
  # The focused window's rect as sway has it, "X Y WIDTH HEIGHT".
  window_state() {
    focused_window '" ".join(str(window.get("rect", {}).get(k, 0)) for k in ("x", "y", "width", "height"))'
  }
  picture() {
    if [ -n "${floating:-}" ]; then
      local x y width height rest
      read -r x y width height rest <<<"$(window_state)"
      on_sway grim -g "$x,$y ${width}x$height" "$runtime/shot.png"
    else
      on_sway grim "$runtime/shot.png"
    fi
    cp "$runtime/shot.png" "$1"
  }
  # A floating window at the screen's corner, then a storm of sizes given as WxH arguments,
  # each asked for without waiting for the one before.
  storm() {
    local size
    on_sway swaymsg "floating enable, move position 0 0" >/dev/null
    floating=yes
    for size in "$@"; do
      on_sway swaymsg "resize set width ${size%x*} px height ${size#*x} px" >/dev/null
    done
  }
  resize_to() { storm "${1}x$2"; }
  # The focused window's size as sway has laid it out, WIDTHxHEIGHT.
  window_size() {
    local x y width height rest
    read -r x y width height rest <<<"$(window_state)"
    echo "${width}x$height"
  }
  full_screen() { [ "$(focused_window 'window.get("fullscreen_mode")')" = 1 ]; }
  # Waits for sway's next window event other than a new title (the caption changes with
  # the frame rate): false after a second without one.
  next_event() {
    local event
    event="$(on_sway timeout 1 swaymsg -r -m -t subscribe '["window"]' 2>/dev/null |
      grep -m1 -Ev '"change": ?"title"')" || true
    [ -n "$event" ]
  }
  # The floating window at the screen's corner: sway centres it on a size it had before,
  # which may put it partly off the screen.
  to_corner() {
    local x y rest
    read -r x y rest <<<"$(window_state)"
    [ "$x $y" = "0 0" ] || on_sway swaymsg "move position 0 0" >/dev/null
    read -r x y rest <<<"$(window_state)"
    [ "$x $y" = "0 0" ]
  }
  minimise() { on_sway swaymsg "move scratchpad" >/dev/null; }
  restore() { on_sway swaymsg "scratchpad show, floating disable" >/dev/null; floating=""; }
  settle() { on_sway swaymsg "floating disable" >/dev/null; floating=""; }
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
# Mesa's software rasteriser starts as few threads as a frame of the whole screen needs (one
# for these screens on any machine this runs on), not one a processor.
check_raster_threads() {
  local pid="$program_pid" threads
  [ "$kind" = x11 ] || pid="$(cat "$runtime/program.pid")"
  threads="$(cat /proc/"$pid"/task/*/comm 2>/dev/null | grep -c '^llvmpipe')" || true
  [ "$threads" = 1 ] || fail "$1: $threads rasteriser threads, where a frame of the screen needs one"
}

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

# The first window whose title matches the pattern $1, asked for 10 s; nothing if none came.
await_window() {
  local found=""
  for _ in $(seq 200); do
    found="$(find_window "$1")"
    [ -n "$found" ] && break
    sleep 0.05
  done
  echo "$found"
}

# --- The flight -------------------------------------------------------------------------
run_program
box="$(await_window '^Tarvolo$')"
[ -n "$box" ] || fail "no start-up box (the program: $(kill -0 $program_pid 2>/dev/null && echo running || echo ended); windows: $(for w in $(xdotool search --name . 2>/dev/null); do echo "$(xdotool getwindowname $w) $(xwininfo -id $w | grep -E "Map State|geometry" | tr -s " " | tr "\n" " ")"; done))"
press "$box" Return
main_window="$(await_window ' fps$')"
[ -n "$main_window" ] || fail "no main window with a frame rate in its caption"
[ "$kind" = x11 ] || main_window="focused"
# Standing on the runway, untouched: nothing but the program asks the display server for
# pictures (a compositor that takes one repaints, which hid a view that stopped drawing).
sleep 3
check_rate "standing"
check_raster_threads "standing"
first_deadline=$(( SECONDS + first_wait ))
until (check_drawn "first frames" >/dev/null 2>&1); do
  [ $SECONDS -lt $first_deadline ] || check_drawn "first frames"
  sleep 0.1
done
if [ -n "$closed" ]; then
  close_window
  status=0
  wait "$program_pid" || status=$?
  # Gone: its process id may be another process's by the time the cleanup kills what is left.
  kept=()
  for pid in "${pids[@]}"; do
    [ "$pid" = "$program_pid" ] || kept+=("$pid")
  done
  pids=("${kept[@]}")
  [ ! -e "$runtime/program.pid" ] || : >"$runtime/program.pid"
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
# A storm of sizes, asked for one right after the other, then the last size. sway (1.7)
# loses sizes of such a storm itself: a floating window is sent no configure for the later
# sizes, and sway's own record of them gives way to the size the window drew last (a bare Qt
# OpenGL window shows the same, its protocol log with each size it was sent answered in
# order: scripts/sway-resize-storm.sh). The window can only draw what it is asked for, so
# once another size has held through two seconds of sway's events, the last size is asked
# for again, as a person would drag again: a few times at most.
storm_sizes=()
for i in $(seq 60); do
  storm_sizes+=("$(( 300 + (i * 97) % 700 ))x$(( 200 + (i * 53) % 500 ))")
done
last_size=640x360
storm "${storm_sizes[@]}" "$last_size"
# The deadlines bound waits that end on an event: a loaded machine only makes them longer.
# A window at the last size may still go on to an earlier one (sway's record giving way to
# a frame drawn before): the size must hold until the view is seen drawn at it.
resize_wait=30
asks=1
deadline=$(( SECONDS + resize_wait ))
seen=""
since=$SECONDS
until [ "$(window_size)" = "$last_size" ] && to_corner &&
  (check_drawn "after the resizes" >/dev/null 2>&1) && [ "$(window_size)" = "$last_size" ]; do
  size="$(window_size)"
  if [ "$size" != "$seen" ]; then
    seen="$size"
    since=$SECONDS
  fi
  if [ $SECONDS -ge $deadline ]; then
    [ "$size" = "$last_size" ] || fail "after the resizes: the window is $size, not $last_size"
    check_drawn "after the resizes"
  fi
  # Another size that held through two seconds of sway's events: sway has settled there.
  if [ "$size" != "$last_size" ] && [ $(( SECONDS - since )) -ge 2 ]; then
    [ "$asks" -lt 5 ] || fail "after the resizes: the window stays $size, not $last_size, asked $asks times"
    echo "after the resizes: the window settled at $size; $last_size asked for again"
    asks=$(( asks + 1 ))
    resize_to "${last_size%x*}" "${last_size#*x}"
    since=$SECONDS
    deadline=$(( SECONDS + resize_wait ))
  fi
  next_event || true
done
check_rate "after the resizes"
# Drawn within a deadline, the picture taken again until then: NAME SECONDS.
until_drawn() {
  local deadline=$(( SECONDS + $2 ))
  until (check_drawn "$1" >/dev/null 2>&1); do
    [ $SECONDS -lt $deadline ] || check_drawn "$1"
    next_event || true
  done
}
# Until the window system has the window in full screen (full) or out of it (normal), within
# a deadline: STATE NAME.
until_full_screen() {
  local deadline=$(( SECONDS + 10 ))
  until { [ "$1" = full ] && full_screen; } || { [ "$1" = normal ] && ! full_screen; }; do
    [ $SECONDS -lt $deadline ] || fail "$2: the window system has the window not $1"
    next_event || true
  done
}
settle
until_drawn "tiled again" 10
press "$main_window" F11
until_full_screen full "full screen"
until_drawn "full screen" 10
press "$main_window" F11
until_full_screen normal "back from full screen"
until_drawn "back from full screen" 10
check_rate "back from full screen"
minimise
restore
until_drawn "restored" 10
check_rate "restored"
echo "the view stayed drawn on $kind: $(caption)"
